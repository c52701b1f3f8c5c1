/*
 * Feeds a FrameTimer fixed durations in microseconds and checks the count, maximum and 99th
 * percentile that Take() returns in milliseconds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/automation/FrameTimer.h"

namespace {

TEST(FrameTimer, MaximumAndNearestRank99thPercentile) {
  struct Case {
    const char* label;
    std::vector<std::int64_t> micros;
    double maxMs;
    double p99Ms;
  };
  auto range = [](std::int64_t n) {
    std::vector<std::int64_t> v;
    for (std::int64_t i = n; i >= 1; --i) v.push_back(i);  // out of order on purpose
    return v;
  };
  auto ones = [](std::size_t n, std::size_t spikes) {
    std::vector<std::int64_t> v(n, 1000);
    // The spikes land at indices 0, 7 and 14, scattered so that the result depends on sorting.
    for (std::size_t i = 0; i < spikes; ++i) v[i * 7 % n] = 50000;
    return v;
  };
  // Nearest rank picks the sorted value at position 0.99 * n, rounded up. For 200 frames that is
  // 198: two spikes occupy 199 and 200, and a third reaches it.
  const Case cases[] = {
      {"none", {}, 0, 0},
      {"one", {5000}, 5, 5},
      {"1..100 us", range(100), 0.1, 0.099},
      {"1..1000 us", range(1000), 1.0, 0.990},
      {"two spikes in 200 hide above the 99th", ones(200, 2), 50, 1},
      {"three spikes in 200 reach it", ones(200, 3), 50, 50},
  };
  for (const Case& c : cases) {
    Platform::FrameTimer timer;
    for (auto m : c.micros) timer.Add(m);
    Platform::FrameTimer::Summary s = timer.Take();
    EXPECT_EQ(s.frames, c.micros.size()) << c.label;
    EXPECT_DOUBLE_EQ(s.maxMs, c.maxMs) << c.label;
    EXPECT_DOUBLE_EQ(s.p99Ms, c.p99Ms) << c.label;
    EXPECT_EQ(timer.Take().frames, 0u) << c.label << ": Take starts over";
  }
}

}  // namespace
