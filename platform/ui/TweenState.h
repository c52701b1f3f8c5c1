#pragma once
// The progress of one tween, shared between the tween system and the handles given out. Done when
// the tween has reached its end, was killed, or its target died.
#include <cstdint>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Ref.h"

namespace Platform {

class Graphic;

struct TweenState : AsyncOperation {
  bool IsDone() const override { return done; }

  Weak<Graphic> target;
  float from = 0;
  float to = 0;
  bool started = false;  // `from` is read at the first step, not at creation
  std::int64_t startMicros = 0;
  std::int64_t durationMicros = 0;
  bool done = false;
  bool killed = false;
};

}  // namespace Platform
