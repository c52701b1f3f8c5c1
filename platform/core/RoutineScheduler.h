#pragma once
// The routines of one engine: starts them (the first step runs inside the call), records what each
// one waits for, steps those whose wait is over once per frame, and ends the routines of hosts that
// died. Records are owned here and freed only between steps ("reaping"), never while a routine is
// running, because a running routine's awaiters still point at its record.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineRecord.h"

namespace Platform {

class Component;
class Engine;

class RoutineScheduler {
 public:
  // Reads the frame counter and clock of `engine` (`frame` and `timeMicros` are its fields);
  // records point back at it for the awaiters.
  RoutineScheduler(Engine& engine, const std::uint64_t& frame, const std::int64_t& timeMicros)
      : engine_(engine), frame_(frame), timeMicros_(timeMicros) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component* host, Routine routine);
  std::shared_ptr<RoutineState> StartChild(RoutineRecord* parent, Routine child);
  void Stop(Component* host);
  std::size_t RunningCount() const;

  void WaitNextFrame(RoutineRecord* r) {
    r->wait = RoutineRecord::Wait::NextFrame;
    r->resumeFrame = frame_ + 1;
  }
  void WaitUntil(RoutineRecord* r, std::int64_t deltaMicros);
  void WaitOperation(RoutineRecord* r, std::shared_ptr<AsyncOperation> op);
  void WaitRoutine(RoutineRecord* r, std::shared_ptr<RoutineState> other);

  // Steps every routine whose wait is over, once, in start order. A routine that waited since an
  // earlier frame for one that ends in this walk is stepped right after it (ResumeWaitersOf).
  void Run();
  // Something died: routines of dead hosts end at the next Reap.
  void MarkReapNeeded() { reapNeeded_ = true; }
  void Reap();
  // Ends every routine without further steps (engine teardown).
  void EndAll();

  // Told of every routine ended by an exception, after the log line: the host's path
  // ("scene/Parent/Object") and the exception's text. May be empty.
  using FailureListener = std::function<void(const std::string& where, const std::string& what)>;
  void SetFailureListener(FailureListener listener) { failureListener_ = std::move(listener); }

 private:
  void Step(RoutineRecord* r);
  void Finish(RoutineRecord* r);
  // Stops `r` waiting for another routine (before a step, or when it ends).
  static void LeaveWait(RoutineRecord* r);
  // `ended` has just ended in this frame's walk: steps the routine waiting for it when the walk
  // has already passed that one (it started earlier, as a parent starts before its child), and so
  // on up the chain, so that a parent goes on in the frame its child ends, not one frame later.
  void ResumeWaitersOf(RoutineRecord* ended);

  Engine& engine_;
  const std::uint64_t& frame_;
  const std::int64_t& timeMicros_;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  bool reapNeeded_ = false;
  std::uint64_t nextOrder_ = 0;
  FailureListener failureListener_;
};

}  // namespace Platform
