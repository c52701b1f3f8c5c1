#pragma once
// The scheduler's bookkeeping for one started routine (internal to the engine and awaiters).
#include <cstdint>
#include <memory>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace Platform {

class Component;
class Engine;

struct RoutineRecord {
  enum class Wait { None, NextFrame, Until, Operation, Routine };

  Routine::Handle handle;
  Weak<Component> host;
  Component* hostRaw = nullptr;
  std::shared_ptr<RoutineState> state;
  Engine* engine = nullptr;
  Wait wait = Wait::None;
  std::uint64_t resumeFrame = 0;
  std::int64_t deadline = 0;
  std::shared_ptr<AsyncOperation> op;
  std::shared_ptr<RoutineState> other;
  // Start order: records lie in this order, so a smaller number was passed earlier in a walk.
  std::uint64_t order = 0;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

}  // namespace Platform
