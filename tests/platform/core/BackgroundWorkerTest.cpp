// The background worker: jobs run one after another in hand-over order, a job's exception is kept
// in its operation, and the frame thread sees a job's results once the operation is done.
#include <gmock/gmock.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/BackgroundWorker.h"

using Platform::BackgroundWorker;

TEST(BackgroundWorkerTest, JobsRunInOrderAndTheirResultsAreVisibleWhenDone) {
  BackgroundWorker worker;
  auto order = std::make_shared<std::vector<int>>();
  std::vector<std::shared_ptr<BackgroundWorker::Job>> jobs;
  for (int i = 0; i < 50; ++i) jobs.push_back(worker.Run([order, i] { order->push_back(i); }));
  worker.Drain();
  EXPECT_EQ(worker.PendingCount(), 0u);
  for (auto& job : jobs) {
    EXPECT_TRUE(job->IsDone());
    EXPECT_FALSE(job->Error());
  }
  ASSERT_EQ(order->size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ((*order)[static_cast<std::size_t>(i)], i);
}

TEST(BackgroundWorkerTest, AnExceptionIsKeptInItsJobAndTheNextJobsStillRun) {
  BackgroundWorker worker;
  bool ranAfter = false;
  auto failing = worker.Run([] { throw std::runtime_error("disk on fire"); });
  auto next = worker.Run([&] { ranAfter = true; });
  worker.Drain();
  ASSERT_TRUE(failing->Error());
  EXPECT_THROW(std::rethrow_exception(failing->Error()), std::runtime_error);
  EXPECT_TRUE(next->IsDone());
  EXPECT_TRUE(ranAfter);
}

TEST(BackgroundWorkerTest, DestroyingTheWorkerRunsEveryJobHandedOver) {
  auto count = std::make_shared<int>(0);
  {
    BackgroundWorker worker;
    for (int i = 0; i < 20; ++i) worker.Run([count] { ++*count; });
  }
  EXPECT_EQ(*count, 20);
}
