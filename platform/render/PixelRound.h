#pragma once
// Rounding to whole pixels on the drawing path, where std::lround is a library call made several
// times per picture per frame. Same result as std::lround (halves away from zero) for every value
// a drawing produces (well inside the range of int).
namespace Platform {

inline int RoundToInt(float v) {
  return v >= 0.0f ? int(v + 0.5f) : -int(0.5f - v);
}

}  // namespace Platform
