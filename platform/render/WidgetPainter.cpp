#include "platform/render/WidgetPainter.h"

#include "platform/render/SceneDrawer.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Platform {
namespace {

Color Faded(Color c, float alpha) {
  return {c.r, c.g, c.b, c.a * alpha};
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
    Color color = Faded(raw->EffectiveColor(), alpha);
    // A raw image without a texture is a rectangle of its colour, as an image without a sprite.
    drawer.DrawImage(raw->Texture(), nullptr, world, color, SceneDrawer::Fill{});
    return;
  }
  if (auto* label = dynamic_cast<Label*>(component)) {
    drawer.DrawText(world, label->Text(), Faded(label->EffectiveColor(), alpha),
                    float(label->FontSize()), scale, ToTextAlignment(label->Alignment()),
                    label->RichTextEnabled(), true);
    return;
  }
}

float WidgetPainter::OwnAlpha(const GameObject* object) {
  float a = 1.0f;
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    auto* g = dynamic_cast<const AlphaGroup*>(object->ComponentAt(i));
    if (g && g->Enabled() && !g->IsDestroying()) a *= g->Alpha();
  }
  return a;
}

}  // namespace Platform
