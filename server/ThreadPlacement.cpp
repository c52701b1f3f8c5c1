/*
 * Reads the process's affinity mask once, as a bit set and as a list of core numbers, then uses
 * both to pin a thread to one listed core and widen it back to the saved mask.
 */
#include "server/ThreadPlacement.h"

#include <pthread.h>
#include <sched.h>

namespace Corvel::Server {

ThreadPlacement ThreadPlacement::OfThisProcess() {
  ThreadPlacement placement;
  cpu_set_t& set = placement.allowed_;
  CPU_ZERO(&set);
  // On failure the core list stays empty, and settling then does nothing.
  if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) return placement;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) placement.cores_.push_back(cpu);
  }
  return placement;
}

void ThreadPlacement::SettleCallingThread(std::size_t index) const {
  if (cores_.size() < 2) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  // With cores 2, 3 and 6 allowed, index 4 gives 4 % 3 = 1, which is core 3.
  CPU_SET(cores_[index % cores_.size()], &one);
  // Changing its own affinity moves the thread before the call returns.
  if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) != 0) return;
  pthread_setaffinity_np(pthread_self(), sizeof(allowed_), &allowed_);
}

}  // namespace Corvel::Server
