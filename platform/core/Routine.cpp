/*
 * Passes a suspending coroutine to the engine: each await_suspend takes the record from the
 * promise and registers it for the matching kind of wait. Without a record, nothing is registered.
 */
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"
#include "platform/core/RoutineRecord.h"

namespace Platform {

namespace {
RoutineRecord* RecordOf(Routine::Handle h) {
  return h.promise().record;
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) noexcept {
  if (RoutineRecord* r = RecordOf(h)) r->engine->WaitNextFrame(r);
}

void WaitSeconds::await_suspend(Routine::Handle h) noexcept {
  if (RoutineRecord* r = RecordOf(h)) r->engine->WaitUntil(r, micros_);
}

void WaitFor::await_suspend(Routine::Handle h) noexcept {
  if (RoutineRecord* r = RecordOf(h)) r->engine->WaitOperation(r, op_);
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle h) noexcept {
  if (RoutineRecord* r = RecordOf(h)) r->engine->WaitRoutine(r, state);
}

// Returning false resumes the parent at once. The child is moved into the engine, so afterwards
// its progress is known here through the shared state.
bool Routine::ChildAwaiter::await_suspend(Routine::Handle parent) {
  RoutineRecord* r = RecordOf(parent);
  if (!r) return false;
  state = r->engine->StartChild(r, std::move(child));
  if (!state || state->done) return false;  // finished at once: go on without suspending
  r->engine->WaitRoutine(r, state);
  return true;
}

}  // namespace Platform
