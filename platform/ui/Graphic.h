#pragma once
// Base of the widgets that draw something (Image, RawImage, Label): a colour, whether the pointer
// can hit the widget, and a tint that a Button applies to its target graphic. Drawing multiplies
// the colour by the tint (EffectiveColor); the alpha tween and animators write Color().a, so a
// tint never gets baked into the colour.
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Geometry.h"
#include "platform/core/PointerEvents.h"

namespace Platform {

class Graphic : public Component, public RaycastTarget {
 public:
  const Platform::Color& Color() const { return color; }
  void SetColor(const Platform::Color& c) { color = c; }
  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }

  // A hit on this widget's rectangle counts as a hit on its object.
  bool IsRaycastTarget() const override { return raycastTarget; }
  void SetRaycastTarget(bool on) { raycastTarget = on; }
  // At least `touchSize` canvas units around the drawn rectangle's centre take the hit, so a
  // small drawing (a close cross) still has a thumb-sized touch area.
  Rect HitRect(const Rect& drawn) const override {
    float w = drawn.w < touchSize.x ? touchSize.x : drawn.w;
    float h = drawn.h < touchSize.y ? touchSize.y : drawn.h;
    return {drawn.x - (w - drawn.w) / 2, drawn.y - (h - drawn.h) / 2, w, h};
  }
  const Vec2& TouchSize() const { return touchSize; }

  const Platform::Color& Tint() const { return tint; }
  void SetTint(const Platform::Color& t) { tint = t; }
  // What to draw: colour times tint, component by component.
  Platform::Color EffectiveColor() const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  }

 protected:
  explicit Graphic(bool hitByDefault) : raycastTarget(hitByDefault) {}

  template <class T>
  static void DeclareGraphicFields(FieldList<T>& f) {
    f.Add("color", static_cast<Platform::Color T::*>(&Graphic::color))
        .Add("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget))
        .Add("touchSize", static_cast<Vec2 T::*>(&Graphic::touchSize));
  }

  Platform::Color color;
  bool raycastTarget;
  Vec2 touchSize{0, 0};
  Platform::Color tint;
};

}  // namespace Platform
