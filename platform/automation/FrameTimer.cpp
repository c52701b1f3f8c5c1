#include "platform/automation/FrameTimer.h"

#include <algorithm>

namespace Platform {

FrameTimer::Summary FrameTimer::Take() {
  Summary s;
  s.frames = samples_.size();
  if (!samples_.empty()) {
    // Nearest rank: the smallest sample that at least 99% of the samples do not exceed.
    const std::size_t rank = (samples_.size() * 99 + 99) / 100;  // ceil(0.99 n), at least 1
    std::nth_element(samples_.begin(), samples_.begin() + std::ptrdiff_t(rank - 1), samples_.end());
    s.p99Ms = double(samples_[rank - 1]) / 1000.0;
    s.maxMs = double(*std::max_element(samples_.begin(), samples_.end())) / 1000.0;
  }
  samples_.clear();
  return s;
}

}  // namespace Platform
