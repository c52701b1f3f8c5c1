#pragma once
// The mapping between the fixed portrait reference canvas (750x1334, origin top left, y down) and
// an output of any size: the canvas is scaled uniformly to fit and centred, with bars on the two
// sides that are left over. The same mapping places drawing and turns pointer positions back into
// canvas coordinates, so a tap lands on what is drawn under it at any window size or pixel density.
#include "platform/core/Geometry.h"

namespace Platform {

struct Letterbox {
  static constexpr float CanvasWidth = 750.0f;
  static constexpr float CanvasHeight = 1334.0f;

  float scale = 1.0f;    // output pixels per canvas unit
  float offsetX = 0.0f;  // output pixels left of the canvas
  float offsetY = 0.0f;  // output pixels above the canvas

  // The fit of the canvas into an output of width x height pixels. A degenerate output (a
  // minimised window reports 0x0) gives scale 0, which draws nothing.
  static Letterbox Fit(int outputWidth, int outputHeight);

  Vec2 ToOutput(Vec2 canvas) const {
    return {offsetX + canvas.x * scale, offsetY + canvas.y * scale};
  }
  Rect ToOutput(const Rect& r) const {
    return {offsetX + r.x * scale, offsetY + r.y * scale, r.w * scale, r.h * scale};
  }
  // Output pixels back to canvas units; points on the bars map outside 0..750 x 0..1334.
  Vec2 ToCanvas(Vec2 output) const;
  // The canvas area in output pixels.
  Rect CanvasArea() const { return ToOutput(Rect{0, 0, CanvasWidth, CanvasHeight}); }
};

}  // namespace Platform
