/*
 * Drives coroutines through heap records kept in a vector, each holding a coroutine handle, its
 * host and what it waits for. Starting a routine appends a record and resumes it at once; while it
 * runs, its next wait is written into the record, and the walk of a later frame tests that wait
 * against the frame counter and clock. Ending a routine destroys its coroutine frame straight
 * away, but the record stays until a reap, so raw record pointers held further up the call stack
 * stay usable.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Platform {

RoutineScheduler::~RoutineScheduler() {
  EndAll();
}

void RoutineScheduler::EndAll() {
  for (auto& r : routines_) {
    // Clears the back pointer in the awaited state, which handles may keep alive after this record
    // is freed.
    LeaveWait(r.get());
    if (!r->finished && r->handle) {
      r->handle.destroy();
      r->handle = {};
      r->state->done = true;
      r->finished = true;
    }
  }
  routines_.clear();
}

RoutineHandle RoutineScheduler::Start(Component* host, Routine routine) {
  // A refused routine is destroyed unstepped with the parameter, and the empty handle returned
  // counts as done.
  if (!routine.Valid() || !host || !host->IsAlive() || host->IsDestroying()) return RoutineHandle();
  auto rec = std::make_unique<RoutineRecord>();
  rec->handle = routine.Release();
  rec->host = Weak<Component>(host);
  rec->hostRaw = host;
  rec->state = std::make_shared<RoutineState>();
  rec->engine = &engine_;
  rec->order = nextOrder_++;
  // Must be set before the first step, since that step may already await something.
  rec->handle.promise().record = rec.get();
  RoutineRecord* raw = rec.get();
  auto state = rec->state;
  routines_.push_back(std::move(rec));
  Step(raw);  // the first step runs inside the call
  return RoutineHandle(state);
}

std::shared_ptr<RoutineState> RoutineScheduler::StartChild(RoutineRecord* parent, Routine child) {
  Component* host = parent->host.Get();
  if (!host) return nullptr;
  return Start(host, std::move(child)).State();
}

// Another routine may hold the waiter slot, so it is cleared only when it points at this record.
void RoutineScheduler::LeaveWait(RoutineRecord* r) {
  if (r->other && r->other->waiter == r) r->other->waiter = nullptr;
  r->other.reset();
}

void RoutineScheduler::Step(RoutineRecord* r) {
  // The old wait is cleared before resuming because the step itself records the next one.
  r->wait = RoutineRecord::Wait::None;
  r->op.reset();
  LeaveWait(r);
  r->running = true;
  r->handle.resume();
  r->running = false;
  if (r->handle.done()) {
    if (auto ex = r->handle.promise().exception) {
      r->state->failed = true;
      std::string where = r->host ? r->host->Owner()->Path() : std::string("(destroyed host)");
      std::string what = "an unknown exception";
      try {
        std::rethrow_exception(ex);
      } catch (const std::exception& e) {
        what = e.what();
        Log::Exception(std::string("routine on ") + where + " ended by an exception: " + e.what());
      } catch (...) {
        Log::Exception("routine on " + where + " ended by an unknown exception");
      }
      if (failureListener_) failureListener_(where, what);
    }
    Finish(r);
  } else if (r->stopRequested || !r->host) {
    Finish(r);
  }
}

void RoutineScheduler::Finish(RoutineRecord* r) {
  if (r->finished) return;
  // Marked finished before the frame is destroyed, so a local's destructor that calls Stop on the
  // same host skips this record.
  r->finished = true;
  r->state->done = true;
  r->op.reset();
  LeaveWait(r);
  if (r->handle) {
    auto h = r->handle;
    r->handle = {};
    h.destroy();  // locals of a suspended routine are destroyed here
  }
  reapNeeded_ = true;
}

void RoutineScheduler::Stop(Component* host) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineRecord* r = routines_[i].get();
    // Compares the raw pointer because the weak handle reads null once the host is dead.
    if (r->finished || r->hostRaw != host) continue;
    if (r->running) {
      r->stopRequested = true;  // it ends when its current step suspends
    } else {
      Finish(r);
    }
  }
}

void RoutineScheduler::Reap() {
  if (!reapNeeded_) return;
  reapNeeded_ = false;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineRecord* r = routines_[i].get();
    if (!r->finished && !r->running && !r->host) Finish(r);
  }
  bool anyRunning =
      std::any_of(routines_.begin(), routines_.end(), [](auto& r) { return r->running; });
  if (!anyRunning) {
    std::erase_if(routines_, [](const std::unique_ptr<RoutineRecord>& r) { return r->finished; });
  }
  reapNeeded_ = false;
}

void RoutineScheduler::WaitUntil(RoutineRecord* r, std::int64_t deltaMicros) {
  r->wait = RoutineRecord::Wait::Until;
  // With the clock at 2000000 and a delta of 1500000 the deadline is 3500000; a zero delta still
  // waits for the next frame.
  r->deadline = timeMicros_ + deltaMicros;
  r->resumeFrame = frame_ + 1;
}

void RoutineScheduler::WaitOperation(RoutineRecord* r, std::shared_ptr<AsyncOperation> op) {
  r->wait = RoutineRecord::Wait::Operation;
  r->op = std::move(op);
  r->resumeFrame = frame_ + 1;
}

void RoutineScheduler::WaitRoutine(RoutineRecord* r, std::shared_ptr<RoutineState> other) {
  r->wait = RoutineRecord::Wait::Routine;
  r->other = std::move(other);
  r->resumeFrame = frame_ + 1;
  // Only the first waiter gets the slot; later ones are picked up when the walk sees the state
  // done.
  if (r->other && !r->other->waiter) r->other->waiter = r;
}

void RoutineScheduler::ResumeWaitersOf(RoutineRecord* ended) {
  // If A awaits B and B awaits C, started in that order, the end of C steps B, and A follows only
  // if B finishes in that step.
  while (ended && ended->finished) {
    RoutineRecord* w = ended->state->waiter;
    // Only a wait begun in an earlier frame: a routine is stepped at most once a frame, and one
    // that began waiting in this frame goes on in the next, as any wait does.
    if (!w || w->order > ended->order || w->finished || w->running || !w->host ||
        w->wait != RoutineRecord::Wait::Routine || w->other != ended->state ||
        frame_ < w->resumeFrame) {
      return;
    }
    Step(w);
    ended = w;
  }
}

std::size_t RoutineScheduler::RunningCount() const {
  std::size_t n = 0;
  for (auto& r : routines_) n += r->finished ? 0 : 1;
  return n;
}

void RoutineScheduler::Run() {
  const std::uint64_t frame = frame_;
  const std::int64_t now = timeMicros_;
  // Routines started during the walk lie beyond this count; they have already had their first
  // step.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineRecord* r = routines_[i].get();
    // Records are scattered on the heap; asking for a few ahead overlaps the misses.
    if (i + 16 < count) __builtin_prefetch(routines_[i + 16].get());
    if (r->finished || r->running) continue;
    if (!r->host) {
      Finish(r);
      continue;
    }
    bool ready = false;
    switch (r->wait) {
      case RoutineRecord::Wait::None:
        // A routine that suspended without recording a wait goes on in the next walk.
        ready = true;
        break;
      case RoutineRecord::Wait::NextFrame:
        ready = frame >= r->resumeFrame;
        break;
      case RoutineRecord::Wait::Until:
        ready = frame >= r->resumeFrame && now >= r->deadline;
        break;
      case RoutineRecord::Wait::Operation:
        ready = frame >= r->resumeFrame && (!r->op || r->op->IsDone());
        break;
      case RoutineRecord::Wait::Routine:
        ready = !r->other || r->other->done;
        break;
    }
    if (ready) {
      Step(r);
      if (r->finished && r->state->waiter) ResumeWaitersOf(r);
    }
  }
  Reap();
}

}  // namespace Platform
