#pragma once
// Whether a ContentSizeFitter sizes an axis: left alone, or set to the layout's preferred size.
#include "platform/ui/EnumField.h"

namespace Platform {

enum class FitMode { Unconstrained, PreferredSize };

namespace detail {
template <>
struct FieldCodec<FitMode> {
  static void Load(FitMode& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, FitMode> names[] = {
        {"unconstrained", FitMode::Unconstrained}, {"preferredSize", FitMode::PreferredSize}};
    out = LoadEnum(j, names);
  }
};
}  // namespace detail

}  // namespace Platform
