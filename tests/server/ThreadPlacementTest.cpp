// Network threads are moved once to a core of their own, and are then allowed every core again
// (the move itself is the kernel's: sched_setaffinity moves the calling thread before it returns).
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

#include "server/ThreadPlacement.h"

namespace {

using Corvel::Server::ThreadPlacement;

int AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  pthread_getaffinity_np(pthread_self(), sizeof(set), &set);
  return CPU_COUNT(&set);
}

TEST(ThreadPlacementTest, ASettledThreadMayRunOnEveryCoreAgain) {
  const ThreadPlacement placement = ThreadPlacement::OfThisProcess();
  ASSERT_EQ(int(placement.Cores().size()), AllowedCores());
  for (std::size_t index : {std::size_t{0}, std::size_t{1}, placement.Cores().size() + 1}) {
    int allowedAfter = 0;
    std::thread([&] {
      placement.SettleCallingThread(index);
      allowedAfter = AllowedCores();
    }).join();
    EXPECT_EQ(allowedAfter, int(placement.Cores().size())) << index;
  }
}

}  // namespace
