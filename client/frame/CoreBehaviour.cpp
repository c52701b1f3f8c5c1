/*
 * Translates the engine's lifecycle calls into overridable hooks and keeps the LunchListener
 * registration in step with the component's life. A key taken at construction is registered in
 * Awake and removed in OnDestroy, while Start launches the routine that drives OnInterval.
 */
#include "client/frame/CoreBehaviour.h"

#include <atomic>

#include "client/frame/LunchListener.h"

namespace Quivo::InitializerBase {

namespace {
std::string NextKey() {
  // Counting up keeps the keys distinct; the listener refuses a key it already holds, so a
  // component with a duplicate would get no notifications.
  static std::uint64_t counter = 0;
  return "CoreBehaviour#" + std::to_string(++counter);
}
}  // namespace

CoreBehaviour::CoreBehaviour() : key_(NextKey()) {}

void CoreBehaviour::Awake() {
  Quivo::ApplicationUtility::LunchListener::AddHandler(this, key_);
  OnInstantiated();
}

void CoreBehaviour::Start() {
  OnStart();
  StartRoutine(IntervalRoutine());
}

void CoreBehaviour::OnEnable() {
  isDisable = false;
}
void CoreBehaviour::OnDisable() {
  isDisable = true;
}

void CoreBehaviour::OnDestroy() {
  isDestroy = true;
  // Unregistering comes before OnRemove, so the subclass cleans up when the listener can no longer
  // reach it.
  Quivo::ApplicationUtility::LunchListener::RemoveHandler(key_);
  OnRemove();
}

Platform::Routine CoreBehaviour::IntervalRoutine() {
  for (;;) {
    if (isDestroy) co_return;
    // Being disabled skips the hook without ending the loop, so enabling again needs no restart.
    if (!isDisable) OnInterval();
    co_await Platform::NextFrame();
  }
}

}  // namespace Quivo::InitializerBase
