#pragma once
// The order of a list of holdings: by rarity (Rare, and Name, which no button selects and which
// lists like Rare) or by acquisition (Get). Written in screen definitions as "rare", "name",
// "get".
#include <cstdint>

#include "platform/core/FieldCodec.h"
#include "platform/ui/EnumField.h"

namespace Corvel::Data::Type {

enum class SortType : std::int32_t { Rare = 0, Name = 1, Get = 2 };

}  // namespace Corvel::Data::Type

namespace Platform::detail {
template <>
struct FieldCodec<Corvel::Data::Type::SortType> {
  static void Load(Corvel::Data::Type::SortType& out, const nlohmann::json& j, LoadContext&) {
    static const std::pair<const char*, Corvel::Data::Type::SortType> names[] = {
        {"rare", Corvel::Data::Type::SortType::Rare},
        {"name", Corvel::Data::Type::SortType::Name},
        {"get", Corvel::Data::Type::SortType::Get}};
    out = LoadEnum(j, names);
  }
};
}  // namespace Platform::detail
