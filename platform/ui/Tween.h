#pragma once
// Value animation over time on the frame clock, stepped in the late phase (after layout).
// FadeAlpha moves a graphic's alpha (its colour's alpha) linearly from the value it has at the
// tween's first step to `to` over `seconds`: that first step is in the late phase of the frame the
// tween was started in and applies the start value; the end value is applied exactly when the
// frame clock has advanced `seconds`. Reading the start value late lets a fade started in the
// same frame another one ends continue from where that one stopped. Several tweens on one graphic
// are not merged: each step applies them in the order they were started. A tween whose graphic is
// destroyed ends at once.
#include "platform/ui/TweenHandle.h"

namespace Platform {

class Graphic;

class Tween {
 public:
  // Needs a current engine; without one (or without a graphic) the handle is done at once.
  static TweenHandle FadeAlpha(Graphic* graphic, float to, double seconds);
  // Applies one step of `state` at `nowMicros` (the tween system calls this).
  static void Step(TweenState& state, std::int64_t nowMicros);
};

}  // namespace Platform
