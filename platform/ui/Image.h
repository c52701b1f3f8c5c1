#pragma once
// A picture widget: a sprite (or a plain rectangle of its colour when it has none), tinted by its
// colour, optionally cut by a fill amount along x or y (progress bars). The pointer hits it by
// default. Alpha is the colour's alpha. Corners, border and glow: see ShapedGraphic.
#include <memory>

#include "platform/media/Sprite.h"
#include "platform/ui/FillMethod.h"
#include "platform/ui/ShapedGraphic.h"

namespace Platform {

class Image : public ShapedGraphic {
 public:
  Image() : ShapedGraphic(true) {}
  static void DeclareFields(FieldList<Image>& f);

  const std::shared_ptr<Platform::Sprite>& Sprite() const { return sprite; }
  void SetSprite(std::shared_ptr<Platform::Sprite> s) { sprite = std::move(s); }

  float FillAmount() const { return fillAmount; }
  // Clamped to 0..1: a progress bar fed a sum of steps must not draw past its end.
  void SetFillAmount(float amount);
  Platform::FillMethod FillMethod() const { return fillMethod; }
  void SetFillMethod(Platform::FillMethod m) { fillMethod = m; }
  Platform::FillOrigin FillOrigin() const { return fillOrigin; }
  void SetFillOrigin(Platform::FillOrigin o) { fillOrigin = o; }

  // The part of `rect` the fill amount leaves visible (all of it at 1, nothing at 0).
  Rect FilledRect(const Rect& rect) const;

 private:
  std::shared_ptr<Platform::Sprite> sprite;
  float fillAmount = 1.0f;
  Platform::FillMethod fillMethod = Platform::FillMethod::Horizontal;
  Platform::FillOrigin fillOrigin = Platform::FillOrigin::Start;
};

}  // namespace Platform
