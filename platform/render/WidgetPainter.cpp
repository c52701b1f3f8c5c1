#include "platform/render/WidgetPainter.h"

#include "platform/render/SceneDrawer.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Platform {
namespace {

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
  s.modulate = Faded(g.Tint(), alpha);
  return s;
}

SceneDrawer::TextAlignment ToTextAlignment(Alignment a) {
  Vec2 f = AlignmentFraction(a);
  return {int(f.x * 2.0f + 0.5f), int(f.y * 2.0f + 0.5f)};
}

}  // namespace

void WidgetPainter::Paint(SceneDrawer& drawer, Component* component, const Rect& world, float scale,
                          float alpha) {
  if (auto* image = dynamic_cast<Image*>(component)) {
    SceneDrawer::Fill fill;
    fill.method = image->FillMethod() == FillMethod::Horizontal
                      ? SceneDrawer::Fill::Method::Horizontal
                      : SceneDrawer::Fill::Method::Vertical;
    fill.fromEnd = image->FillOrigin() == FillOrigin::End;
    fill.amount = image->FillAmount();
    if (image->HasShape()) {
      const auto& sprite = image->Sprite();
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
  if (auto* raw = dynamic_cast<RawImage*>(component)) {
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
  if (auto* label = dynamic_cast<Label*>(component)) {
    drawer.DrawText(world, label->Text(), Faded(label->EffectiveColor(), alpha),
                    float(label->FontSize()), scale, ToTextAlignment(label->Alignment()),
                    label->RichTextEnabled(), true, label->Bold());
    return;
  }
}

float WidgetPainter::OwnAlpha(const GameObject* object) {
  float a = 1.0f;
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    const Component* c = object->ComponentAt(i);
    if (!c->Enabled() || c->IsDestroying()) continue;
    if (auto* g = dynamic_cast<const AlphaGroup*>(c)) a *= g->Alpha();
    // A button that is not interactable fades with everything on it (its label too).
    if (auto* b = dynamic_cast<const Button*>(c); b && !b->Interactable()) a *= b->DisabledAlpha();
  }
  return a;
}

}  // namespace Platform
