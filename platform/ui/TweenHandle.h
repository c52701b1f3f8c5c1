#pragma once
// Watches and controls a running tween. An empty handle counts as done. Routines can wait for the
// end with co_await WaitFor(handle.Operation()).
#include <memory>

#include "platform/ui/TweenState.h"

namespace Platform {

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}

  bool IsDone() const { return !state_ || state_->done; }
  bool WasKilled() const { return state_ && state_->killed; }
  // Stops the tween where it is; the value keeps what the last step gave it.
  void Kill() {
    if (state_ && !state_->done) {
      state_->killed = true;
      state_->done = true;
    }
  }
  std::shared_ptr<AsyncOperation> Operation() const { return state_; }

 private:
  std::shared_ptr<TweenState> state_;
};

}  // namespace Platform
