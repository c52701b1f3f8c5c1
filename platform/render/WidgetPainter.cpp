/*
 * Turns one UI component into at most one shape, image or text call on SceneDrawer, and works out
 * how far one object fades its subtree. A component is first sorted by class into a Kind, and that
 * answer is kept in a per-thread table, the only state that outlives a call. Painting takes the
 * Kind back from its caller and relies on it for unchecked downcasts. The fade of an object is
 * read through the same kinds and is meant to come back as the alpha argument once the walk has
 * multiplied it down the tree.
 */
#include "platform/render/WidgetPainter.h"

#include <typeinfo>
#include <vector>

#include "platform/core/PointerEvents.h"
#include "platform/render/SceneDrawer.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RawImage.h"

namespace Platform {
namespace {

// Scales opacity alone: a colour with a = 0.8 under alpha 0.5 comes out with a = 0.4, while r, g
// and b stay as they were.
Color Faded(Color c, float alpha) {
  return {c.r, c.g, c.b, c.a * alpha};
}

SceneDrawer::Shape ShapeOf(const ShapedGraphic& g, float alpha) {
  SceneDrawer::Shape s;
  s.radius = g.CornerRadius();
  s.border = g.BorderWidth();
  s.glow = g.GlowWidth();
  s.fill = g.Color();
  s.borderColor = g.BorderColor();
  s.glowColor = g.GlowColor();
  // The fade travels in the modulating tint only. Fill, border and glow colours go in unfaded, so
  // the subtree's alpha is not applied to them a second time.
  s.modulate = Faded(g.Tint(), alpha);
  return s;
}

SceneDrawer::TextAlignment ToTextAlignment(Alignment a) {
  Vec2 f = AlignmentFraction(a);
  // Turns fractions of 0, 0.5 and 1 into steps 0, 1 and 2. The added half makes the cast round to
  // the nearest step: 0.5 gives 0.5 * 2 + 0.5 = 1.5, cut to 1.
  return {int(f.x * 2.0f + 0.5f), int(f.y * 2.0f + 0.5f)};
}

WidgetPainter::Kind Classify(const Component& c) {
  WidgetPainter::Kind k;
  using Widget = WidgetPainter::Kind::Widget;
  // The widget is a single choice, so the first cast that matches wins; classes derived from these
  // match too. The flags below are independent of it and of each other.
  if (dynamic_cast<const Image*>(&c)) k.widget = Widget::Image;
  else if (dynamic_cast<const RawImage*>(&c)) k.widget = Widget::RawImage;
  else if (dynamic_cast<const Label*>(&c)) k.widget = Widget::Label;
  k.alphaGroup = dynamic_cast<const AlphaGroup*>(&c) != nullptr;
  k.button = dynamic_cast<const Button*>(&c) != nullptr;
  k.clipper = dynamic_cast<const ChildClipper*>(&c) != nullptr;
  k.lifter = dynamic_cast<const LayerLifter*>(&c) != nullptr;
  k.arranger = dynamic_cast<const LayoutGroup*>(&c) != nullptr;
  return k;
}

}  // namespace

WidgetPainter::Kind WidgetPainter::KindOf(const Component& component) {
  // Keyed by the address of the class's type_info: the kind follows from the class alone, and
  // type_info objects live as long as the program. A class can appear under two addresses (one
  // per shared library); each then simply has its own entry. Per thread, so nothing is locked.
  struct Known {
    const std::type_info* type;
    Kind kind;
  };
  thread_local std::vector<Known> known;
  // An index rather than a pointer, because push_back may move the entries. Neighbouring
  // components often share a class, and then the search is skipped.
  thread_local std::size_t last = 0;
  const std::type_info* type = &typeid(component);
  if (last < known.size() && known[last].type == type) return known[last].kind;
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (known[i].type == type) {
      last = i;
      return known[i].kind;
    }
  }
  known.push_back({type, Classify(component)});
  last = known.size() - 1;
  return known.back().kind;
}

// `kind` must be the one KindOf gives for this very component: the static_casts below check
// nothing.
void WidgetPainter::Paint(SceneDrawer& drawer, Component* component, const Kind& kind,
                          const Rect& world, float scale, float alpha) {
  using Widget = Kind::Widget;
  if (kind.widget == Widget::None) return;
  if (kind.widget == Widget::Image) {
    auto* image = static_cast<Image*>(component);
    SceneDrawer::Fill fill;
    fill.method = image->FillMethod() == FillMethod::Horizontal
                      ? SceneDrawer::Fill::Method::Horizontal
                      : SceneDrawer::Fill::Method::Vertical;
    fill.fromEnd = image->FillOrigin() == FillOrigin::End;
    fill.amount = image->FillAmount();
    if (image->HasShape()) {
      const auto& sprite = image->Sprite();
      // A local copy, since the drawer is given its address; without a sprite both the texture and
      // the source are null.
      Rect source = sprite ? sprite->Rect() : Rect{};
      drawer.DrawShape(sprite ? sprite->Texture() : nullptr, sprite ? &source : nullptr, world,
                       scale, ShapeOf(*image, alpha), fill);
      return;
    }
    Color color = Faded(image->EffectiveColor(), alpha);
    if (const auto& sprite = image->Sprite()) {
      Rect source = sprite->Rect();
      drawer.DrawImage(sprite->Texture(), &source, world, color, fill);
    } else {
      drawer.DrawImage(nullptr, nullptr, world, color, fill);
    }
    return;
  }
  if (kind.widget == Widget::RawImage) {
    auto* raw = static_cast<RawImage*>(component);
    if (raw->HasShape()) {
      drawer.DrawShape(raw->Texture(), nullptr, world, scale, ShapeOf(*raw, alpha),
                       SceneDrawer::Fill{});
      return;
    }
    Color color = Faded(raw->EffectiveColor(), alpha);
    // A raw image without a texture is a rectangle of its colour, as an image without a sprite.
    drawer.DrawImage(raw->Texture(), nullptr, world, color, SceneDrawer::Fill{});
    return;
  }
  if (kind.widget == Widget::Label) {
    auto* label = static_cast<Label*>(component);
    drawer.DrawText(world, label->Text(), Faded(label->EffectiveColor(), alpha),
                    float(label->FontSize()), scale, ToTextAlignment(label->Alignment()),
                    label->RichTextEnabled(), true, label->Bold(), label->Ellipsis());
    return;
  }
}

// Multiplies the fades found on this object alone, without its parents: a group at 0.5 beside a
// non-interactable button with a disabled alpha of 0.6 gives 0.3.
float WidgetPainter::OwnAlpha(const GameObject* object) {
  float a = 1.0f;
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    const Component* c = object->ComponentAt(i);
    // A component that is switched off or on its way out no longer fades anything.
    if (!c->Enabled() || c->IsDestroying()) continue;
    const Kind kind = KindOf(*c);
    if (!kind.alphaGroup && !kind.button) continue;
    if (kind.alphaGroup) a *= static_cast<const AlphaGroup*>(c)->Alpha();
    // A button that is not interactable fades with everything on it (its label too).
    if (kind.button) {
      auto* b = static_cast<const Button*>(c);
      if (!b->Interactable()) a *= b->DisabledAlpha();
    }
  }
  return a;
}

}  // namespace Platform
