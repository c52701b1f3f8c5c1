#pragma once
// The real time that frames take, for the automation "stats" operation: how many frames ran,
// the longest and the 99th-percentile (nearest rank) since the last Take. Every duration is kept
// until then (8 bytes a frame), so a percentile is exact rather than estimated.
#include <cstdint>
#include <vector>

namespace Platform {

class FrameTimer {
 public:
  struct Summary {
    std::uint64_t frames = 0;
    double maxMs = 0;
    double p99Ms = 0;
  };

  void Add(std::int64_t micros) { samples_.push_back(micros); }
  // The summary of the frames added since the last Take, and a fresh start.
  Summary Take();

 private:
  std::vector<std::int64_t> samples_;
};

}  // namespace Platform
