// BackgroundWorker in a page without threads (the web build has no pthreads): each job runs
// inline, inside Run, and its operation is done when Run returns. Decoding or saving a picture
// then holds up the frame it is started in; the interface and the error rule (an exception
// escaping a job is kept in its operation) stay those of the threaded worker.
#include <utility>

#include "platform/core/BackgroundWorker.h"

namespace Platform {

bool BackgroundWorker::Job::IsDone() const { return done_; }

std::exception_ptr BackgroundWorker::Job::Error() const { return error_; }

BackgroundWorker::~BackgroundWorker() = default;

std::shared_ptr<BackgroundWorker::Job> BackgroundWorker::Run(std::function<void()> work) {
  auto job = std::make_shared<Job>();
  try {
    work();
  } catch (...) {
    job->error_ = std::current_exception();
  }
  work = nullptr;  // the job's captures die before it is reported done, as on the thread
  job->done_ = true;
  return job;
}

void BackgroundWorker::Drain() {}

std::size_t BackgroundWorker::PendingCount() const { return 0; }

}  // namespace Platform
