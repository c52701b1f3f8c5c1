/*
 * Switches a component on and off and forwards its routines and destruction to the current engine;
 * without an engine those requests are dropped.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace Platform {

Component::~Component() {
  for (auto& c : connections_) c.Disconnect();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Comes before the early return below, so updates_ follows the flag even with no engine or an
  // owner not yet awake.
  RefreshUpdates();
  Engine* engine = Engine::Current();
  if (!engine || !owner_ || destroying_ || !owner_->IsAwake()) return;
  if (enabled) {
    engine->OnComponentAttached(this);
  } else if (enableCalled_) {
    // OnDisable runs only to match an OnEnable that has run.
    enableCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine* engine = Engine::Current();
  if (!engine) return RoutineHandle();
  return engine->StartRoutine(this, std::move(routine));
}

void Component::StopAllRoutines() {
  if (Engine* engine = Engine::Current()) engine->StopRoutines(this);
}

void Destroy(GameObject* object) {
  if (Engine* e = Engine::Current(); e && object) e->DestroyDeferred(object);
}

void Destroy(Component* component) {
  if (Engine* e = Engine::Current(); e && component) e->DestroyDeferred(component);
}

}  // namespace Platform
