/*
 * Binds the picture widget's definition fields and cuts its rectangle down to the filled share.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MediaFields.h"

namespace Platform {

void Image::DeclareFields(FieldList<Image>& f) {
  DeclareShapeFields(f);
  f.Add("sprite", &Image::sprite)
      .Add("fillAmount", &Image::fillAmount)
      .Add("fillMethod", &Image::fillMethod)
      .Add("fillOrigin", &Image::fillOrigin)
      .Method("SetFillAmount", &Image::SetFillAmount);
}

void Image::SetFillAmount(float amount) {
  // std::clamp passes NaN through, since every comparison with it is false.
  if (std::isnan(amount)) amount = 0;
  fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

Rect Image::FilledRect(const Rect& rect) const {
  // The definition field binds straight to the member, bypassing SetFillAmount, so the range is
  // enforced again here.
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  Rect r = rect;
  if (fillMethod == Platform::FillMethod::Horizontal) {
    r.w = rect.w * f;
    // Width 200 at 0.25 leaves 50, and x moves by 150.
    if (fillOrigin == Platform::FillOrigin::End) r.x = rect.x + rect.w - r.w;
  } else {
    r.h = rect.h * f;
    if (fillOrigin == Platform::FillOrigin::End) r.y = rect.y + rect.h - r.h;
  }
  return r;
}

}  // namespace Platform
