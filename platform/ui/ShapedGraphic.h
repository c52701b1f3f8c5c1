#pragma once
// Base of the picture widgets (Image, RawImage): a Graphic whose rectangle may have rounded
// corners, a border drawn inside its edge, and a soft glow spilling outside it. Sizes are canvas
// units. The shape clips a picture to the rounded rectangle; the border is drawn over it and the
// glow behind it, both tinted by the button tint like the picture, and faded with it.
//
// A radius larger than half the shorter side is drawn as half of it (a pill), so one style fits
// buttons of any size. Zero radius, zero border and zero glow draw exactly as a plain rectangle.
#include "platform/ui/Graphic.h"

namespace Platform {

class ShapedGraphic : public Graphic {
 public:
  float CornerRadius() const { return cornerRadius; }
  void SetCornerRadius(float r) { cornerRadius = r; }
  float BorderWidth() const { return borderWidth; }
  void SetBorderWidth(float w) { borderWidth = w; }
  const Platform::Color& BorderColor() const { return borderColor; }
  void SetBorderColor(const Platform::Color& c) { borderColor = c; }
  float GlowWidth() const { return glowWidth; }
  void SetGlowWidth(float w) { glowWidth = w; }
  const Platform::Color& GlowColor() const { return glowColor; }
  void SetGlowColor(const Platform::Color& c) { glowColor = c; }

  // Whether anything beyond a plain rectangle is to be drawn.
  bool HasShape() const {
    return cornerRadius > 0.0f || (borderWidth > 0.0f && borderColor.a > 0.0f) ||
           (glowWidth > 0.0f && glowColor.a > 0.0f);
  }

 protected:
  explicit ShapedGraphic(bool hitByDefault) : Graphic(hitByDefault) {}

  template <class T>
  static void DeclareShapeFields(FieldList<T>& f) {
    DeclareGraphicFields(f);
    f.Add("cornerRadius", static_cast<float T::*>(&ShapedGraphic::cornerRadius))
        .Add("borderWidth", static_cast<float T::*>(&ShapedGraphic::borderWidth))
        .Add("borderColor", static_cast<Platform::Color T::*>(&ShapedGraphic::borderColor))
        .Add("glowWidth", static_cast<float T::*>(&ShapedGraphic::glowWidth))
        .Add("glowColor", static_cast<Platform::Color T::*>(&ShapedGraphic::glowColor));
  }

  float cornerRadius = 0.0f;
  float borderWidth = 0.0f;
  Platform::Color borderColor{0, 0, 0, 1};
  float glowWidth = 0.0f;
  Platform::Color glowColor{1, 0.85f, 0.3f, 1};
};

}  // namespace Platform
