#pragma once
// Where a row or column layout put its children along its main axis: each child's start and end,
// so that the children near a stretch of that axis are found by binary search instead of by
// looking at every child. The starts must not decrease (they do not while spacing plus every
// child's size is at least zero); when they do, Near says it cannot tell.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace Platform::detail {

struct PlacedSpans {
  std::vector<float> start;
  std::vector<float> maxEnd;  // the largest end of the children up to each one
  float largestSide = 0;
  bool ordered = true;

  void Clear() {
    start.clear();
    maxEnd.clear();
    largestSide = 0;
    ordered = true;
  }
  void Add(float s, float e, float side) {
    if (!start.empty() && s < start.back()) ordered = false;
    start.push_back(s);
    maxEnd.push_back(maxEnd.empty() ? e : std::max(maxEnd.back(), e));
    largestSide = std::max(largestSide, side);
  }
  // [lo, hi): the children whose span may meet [from, to].
  bool Near(float from, float to, std::size_t& lo, std::size_t& hi) const {
    if (!ordered) return false;
    lo = std::size_t(std::lower_bound(maxEnd.begin(), maxEnd.end(), from) - maxEnd.begin());
    hi = std::size_t(std::upper_bound(start.begin(), start.end(), to) - start.begin());
    if (hi < lo) hi = lo;
    return true;
  }
};

}  // namespace Platform::detail
