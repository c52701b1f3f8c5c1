/*
 * Fits the canvas by the tighter of the two ratios: 1500x1334 gives min(2, 1) = 1, with offsetX
 * (1500 - 750) / 2 = 375 and offsetY 0.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>

namespace Platform {

Letterbox Letterbox::Fit(int outputWidth, int outputHeight) {
  Letterbox box;
  if (outputWidth <= 0 || outputHeight <= 0) {
    box.scale = 0.0f;
    return box;
  }
  box.scale = std::min(float(outputWidth) / CanvasWidth, float(outputHeight) / CanvasHeight);
  box.offsetX = (float(outputWidth) - CanvasWidth * box.scale) / 2.0f;
  box.offsetY = (float(outputHeight) - CanvasHeight * box.scale) / 2.0f;
  return box;
}

Vec2 Letterbox::ToCanvas(Vec2 output) const {
  // Avoids dividing by zero; the answer lies outside the canvas.
  if (scale <= 0.0f) return {-1.0f, -1.0f};
  return {(output.x - offsetX) / scale, (output.y - offsetY) / scale};
}

}  // namespace Platform
