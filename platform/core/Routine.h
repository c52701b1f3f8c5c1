#pragma once
// Routines: C++20 coroutines stepped by the frame loop. A routine is lazy: nothing runs until a
// component starts it (Component::StartRoutine), which runs its first step at once, inside the
// call. Each step runs until the routine awaits one of:
//   co_await NextFrame();          resumes in the routine phase of the next frame
//   co_await WaitSeconds(1.5);     resumes once the frame clock has passed the deadline
//   co_await WaitFor(operation);   resumes in a later frame once the operation is done
//   co_await handle;               resumes once another started routine has ended
//   co_await SomeRoutine(args);    runs a child routine to its end (first step inline); the
//                                  parent goes on in the frame the child ends, unless it began
//                                  waiting in that same frame (then in the next one)
// A routine ends without further steps when its host component is destroyed: its frame is
// destroyed, so its locals' destructors run (an HTTP request held there is cancelled).
// An exception escaping a step ends that routine only; it is written to the log.
//
// Hazards (g++ 12): never put a temporary lambda/aggregate with non-trivial members inside a
// co_await expression (build it in its own statement first), and never make a capturing lambda a
// coroutine (its closure dies before the routine runs): use free or member coroutines with
// parameters.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/core/AsyncOperation.h"

namespace Platform {

class Engine;
struct RoutineRecord;

// Shared between a running routine and the handles that watch it.
struct RoutineState {
  bool done = false;
  bool failed = false;
  // The first routine waiting for this one to end (a parent awaiting its child), so that the
  // scheduler can resume it in the frame this one ends. Set and cleared by the scheduler only.
  RoutineRecord* waiter = nullptr;
};

class Routine {
 public:
  struct promise_type {
    RoutineRecord* record = nullptr;
    std::exception_ptr exception;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  // Hands the frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a child to its end (see ChildAwaiter).
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle handle_;
};

// Watches a started routine: done or not. Empty handles count as done.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsDone() const { return !state_ || state_->done; }
  bool Failed() const { return state_ && state_->failed; }
  const std::shared_ptr<RoutineState>& State() const { return state_; }

  struct Awaiter {
    std::shared_ptr<RoutineState> state;
    bool await_ready() const noexcept { return !state || state->done; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  std::shared_ptr<RoutineState> state_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

class WaitSeconds {
 public:
  explicit WaitSeconds(double seconds) : micros_(static_cast<std::int64_t>(seconds * 1e6 + 0.5)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}

 private:
  std::int64_t micros_;
};

class WaitFor {
 public:
  explicit WaitFor(std::shared_ptr<AsyncOperation> op) : op_(std::move(op)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<AsyncOperation> op_;
};

struct Routine::ChildAwaiter {
  Routine child;
  std::shared_ptr<RoutineState> state;
  bool await_ready() const noexcept { return false; }
  // Starts the child on the parent's host and runs its first step inline; returns false (no
  // suspension, no stack growth) when the child finished at once.
  bool await_suspend(Routine::Handle parent);
  void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && {
  return ChildAwaiter{std::move(*this), nullptr};
}

}  // namespace Platform
