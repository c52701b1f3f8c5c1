#pragma once
// Starts each network thread on a core of its own. The scheduler places a new thread on the
// least loaded allowed core at its creation; a network thread sleeps at once, so the next one is
// placed by the same measure, and several can start on one core. On a machine whose allowed cores
// are all busy, a woken thread stays on the core it last ran on, so they would stay stacked
// there, sharing one core while another serves only other work (the server then answers at a
// fraction of its speed, with a long tail). Moving each thread once to a core of its own, and
// then allowing it every core again, leaves the scheduler free to move it later.
#include <sched.h>

#include <cstddef>
#include <vector>

namespace Corvel::Server {

class ThreadPlacement {
 public:
  // The cores this process may run on, read on the calling thread.
  static ThreadPlacement OfThisProcess();
  // Moves the calling thread to the index-th allowed core (round robin), then allows it all of
  // them again. Does nothing when fewer than two cores are allowed or the system refuses.
  void SettleCallingThread(std::size_t index) const;
  const std::vector<int>& Cores() const { return cores_; }

 private:
  cpu_set_t allowed_{};
  std::vector<int> cores_;
};

}  // namespace Corvel::Server
