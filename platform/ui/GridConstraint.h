#pragma once
// How a grid decides its column or row count: from its width (flexible), or a fixed count of
// columns or rows (constraintCount).
#include "platform/ui/EnumField.h"

namespace Platform {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

namespace detail {
template <>
struct FieldCodec<GridConstraint> {
  static void Load(GridConstraint& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, GridConstraint> names[] = {
        {"flexible", GridConstraint::Flexible},
        {"fixedColumnCount", GridConstraint::FixedColumnCount},
        {"fixedRowCount", GridConstraint::FixedRowCount}};
    out = LoadEnum(j, names);
  }
};
}  // namespace detail

}  // namespace Platform
