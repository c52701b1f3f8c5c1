#pragma once
// Which characters an input field accepts from typing: anything printable (standard), an integer
// (digits, a minus sign only first), a decimal number (also one point), or ASCII letters and
// digits (alphanumeric).
#include "platform/ui/EnumField.h"

namespace Platform {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

namespace detail {
template <>
struct FieldCodec<ContentType> {
  static void Load(ContentType& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, ContentType> names[] = {
        {"standard", ContentType::Standard},
        {"integerNumber", ContentType::IntegerNumber},
        {"decimalNumber", ContentType::DecimalNumber},
        {"alphanumeric", ContentType::Alphanumeric}};
    out = LoadEnum(j, names);
  }
};
}  // namespace detail

}  // namespace Platform
