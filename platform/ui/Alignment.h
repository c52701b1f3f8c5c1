#pragma once
// Where content sits inside a rectangle: text inside its widget, a layout group's block of
// children inside the group. "upper" is the top of the screen (y grows downwards).
#include "platform/core/Geometry.h"
#include "platform/ui/EnumField.h"

namespace Platform {

enum class Alignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// The alignment as fractions of the free space: (0, 0) upper left, (1, 1) lower right.
constexpr Vec2 AlignmentFraction(Alignment a) {
  int i = static_cast<int>(a);
  return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

namespace detail {
template <>
struct FieldCodec<Alignment> {
  static void Load(Alignment& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, Alignment> names[] = {
        {"upperLeft", Alignment::UpperLeft},       {"upperCenter", Alignment::UpperCenter},
        {"upperRight", Alignment::UpperRight},     {"middleLeft", Alignment::MiddleLeft},
        {"middleCenter", Alignment::MiddleCenter}, {"middleRight", Alignment::MiddleRight},
        {"lowerLeft", Alignment::LowerLeft},       {"lowerCenter", Alignment::LowerCenter},
        {"lowerRight", Alignment::LowerRight}};
    out = LoadEnum(j, names);
  }
};
}  // namespace detail

}  // namespace Platform
