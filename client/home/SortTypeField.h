/*
 * Lets a SortType field be loaded from the JSON of a screen definition, by matching its text
 * against a fixed table of names.
 */
#pragma once
// SortType in screen definitions: "rare", "name" or "get".
#include "client/home/SortType.h"
#include "platform/ui/EnumField.h"

namespace Platform::detail {

template <>
struct FieldCodec<Corvel::Data::Type::SortType> {
  static void Load(Corvel::Data::Type::SortType& out, const nlohmann::json& j, LoadContext&) {
    using Corvel::Data::Type::SortType;
    // A new SortType value needs a row here before a definition can name it.
    static const std::pair<const char*, SortType> names[] = {
        {"rare", SortType::Rare}, {"name", SortType::Name}, {"get", SortType::Get}};
    out = LoadEnum(j, names);
  }
};

}  // namespace Platform::detail
