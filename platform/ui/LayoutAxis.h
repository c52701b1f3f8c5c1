#pragma once
// The direction a grid fills first: along rows (horizontal) or down columns (vertical).
#include "platform/ui/EnumField.h"

namespace Platform {

enum class LayoutAxis { Horizontal, Vertical };

namespace detail {
template <>
struct FieldCodec<LayoutAxis> {
  static void Load(LayoutAxis& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, LayoutAxis> names[] = {
        {"horizontal", LayoutAxis::Horizontal}, {"vertical", LayoutAxis::Vertical}};
    out = LoadEnum(j, names);
  }
};
}  // namespace detail

}  // namespace Platform
