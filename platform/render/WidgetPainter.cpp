#include "platform/render/WidgetPainter.h"

#include "platform/render/SceneDrawer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"

namespace Platform {
namespace {

Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

}  // namespace

void WidgetPainter::Paint(SceneDrawer& drawer, Component* component, const Rect& world,
                          float /*scale*/, float alpha) {
  if (auto* image = dynamic_cast<Image*>(component)) {
    SceneDrawer::Fill fill;
    fill.method = image->FillMethod() == FillMethod::Horizontal ? SceneDrawer::Fill::Method::Horizontal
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
    // A raw image without a texture is a white (tinted) rectangle, as an image without a sprite.
    drawer.DrawImage(raw->Texture(), nullptr, world, color, SceneDrawer::Fill{});
    return;
  }
}

float WidgetPainter::GroupAlpha(const GameObject* /*object*/) { return 1.0f; }

}  // namespace Platform
