#pragma once
// The weight a text widget's whole text is drawn in. Rich-text <b> still emboldens parts of a
// normal text; there is no tag that makes part of a bold text normal.
#include "platform/ui/EnumField.h"

namespace Platform {

enum class FontStyle { Normal, Bold };

namespace detail {
template <>
struct FieldCodec<FontStyle> {
  static void Load(FontStyle& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, FontStyle> names[] = {{"normal", FontStyle::Normal},
                                                              {"bold", FontStyle::Bold}};
    out = LoadEnum(j, names);
  }
};
}  // namespace detail

}  // namespace Platform
