/*
 * Runs queued closures one at a time on a thread started by the first Run. Run pushes an entry
 * under the queue mutex and wakes Loop, which takes it out, runs it unlocked and publishes the
 * result under the job's own mutex, where IsDone and Error read it.
 */
#include "platform/core/BackgroundWorker.h"

#include <utility>

namespace Platform {

bool BackgroundWorker::Job::IsDone() const {
  std::lock_guard lock(mutex_);
  return done_;
}

std::exception_ptr BackgroundWorker::Job::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

BackgroundWorker::~BackgroundWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that Loop cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<BackgroundWorker::Job> BackgroundWorker::Run(std::function<void()> work) {
  auto job = std::make_shared<Job>();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Entry{std::move(work), job});
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
  return job;
}

void BackgroundWorker::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

std::size_t BackgroundWorker::PendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + running_;
}

void BackgroundWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every job handed over has run
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    // Unlocked while the job runs, so Run and PendingCount do not block behind it; running_ keeps
    // it counted meanwhile.
    lock.unlock();
    std::exception_ptr error;
    try {
      entry.work();
    } catch (...) {
      error = std::current_exception();
    }
    entry.work = nullptr;  // the job's captures die on this thread, before it is reported done
    {
      std::lock_guard jobLock(entry.job->mutex_);
      entry.job->error_ = error;
      entry.job->done_ = true;
    }
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace Platform
