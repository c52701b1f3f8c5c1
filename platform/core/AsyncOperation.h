#pragma once
// Something that finishes on a later frame: a scene load, an HTTP request. A routine can wait for
// it (co_await WaitFor(op)). Operations are shared: whoever waits holds a shared_ptr.
namespace Platform {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  // 0 to 1.
  virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

// An operation completed by whoever created it.
class ManualOperation : public AsyncOperation {
 public:
  bool IsDone() const override { return done_; }
  float Progress() const override { return done_ ? 1.0f : progress_; }
  void SetProgress(float p) { progress_ = p; }
  void Complete() { done_ = true; }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
};

}  // namespace Platform
