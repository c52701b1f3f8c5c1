#pragma once
// How an image's fill amount cuts it: along x (a progress bar) or along y. The origin is the edge
// the fill grows from.
#include "platform/ui/EnumField.h"

namespace Platform {

enum class FillMethod { Horizontal, Vertical };
// Horizontal: Start is the left edge; vertical: Start is the top edge.
enum class FillOrigin { Start, End };

namespace detail {
template <>
struct FieldCodec<FillMethod> {
  static void Load(FillMethod& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, FillMethod> names[] = {
        {"horizontal", FillMethod::Horizontal}, {"vertical", FillMethod::Vertical}};
    out = LoadEnum(j, names);
  }
};
template <>
struct FieldCodec<FillOrigin> {
  static void Load(FillOrigin& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, FillOrigin> names[] = {{"left", FillOrigin::Start},
                                                               {"top", FillOrigin::Start},
                                                               {"right", FillOrigin::End},
                                                               {"bottom", FillOrigin::End}};
    out = LoadEnum(j, names);
  }
};
}  // namespace detail

}  // namespace Platform
