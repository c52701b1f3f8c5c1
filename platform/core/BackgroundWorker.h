#pragma once
// One background thread that runs jobs one after another, in the order they were handed over,
// for work that would otherwise hold up a frame (decoding and saving pictures). Each job comes
// back as an operation that a routine can wait for (co_await WaitFor(op)); the frame thread sees
// everything the job wrote once the operation reports done.
//
// Hazards: a job runs on another thread, so it must touch nothing of the engine, the widgets,
// the textures or the log; it works on data it owns and hands its results back through state it
// shares with the waiting routine (held by shared_ptr, so a routine that ends early leaves
// nothing dangling). An exception escaping a job is kept in its operation, never lost.
// The destructor runs every job already handed over before it returns.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/AsyncOperation.h"

namespace Platform {

class BackgroundWorker {
 public:
  // A job's progress as the frame thread sees it.
  class Job : public AsyncOperation {
   public:
    bool IsDone() const override;
    // What escaped the job, or null.
    std::exception_ptr Error() const;

   private:
    friend class BackgroundWorker;
    mutable std::mutex mutex_;
    bool done_ = false;
    std::exception_ptr error_;
  };

  BackgroundWorker() = default;
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Queues the job and returns at once; the thread starts with the first job.
  std::shared_ptr<Job> Run(std::function<void()> work);
  // Blocks until every job handed over so far has run. For tests and shutdown only: the frame
  // loop must never wait.
  void Drain();
  // Jobs handed over and not yet finished.
  std::size_t PendingCount() const;

 private:
  struct Entry {
    std::function<void()> work;
    std::shared_ptr<Job> job;
  };
  void Loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Entry> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Platform
