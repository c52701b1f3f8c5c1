#pragma once
#include <cstdint>

namespace Corvel::Data::Type {

// The order of a list of holdings. No button selects `Name`; lists treat it like `Rare`.
enum class SortType : std::int32_t {
  Rare = 0,
  Name = 1,
  Get = 2,
};

}  // namespace Corvel::Data::Type
