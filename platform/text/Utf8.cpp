/*
 * Steps through the bytes with ICU's U8_NEXT, which yields a negative code point at an ill-formed
 * sequence. Empty input counts as well formed.
 */
#include "platform/text/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace Platform::Text {

bool IsWellFormedUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 c = 0;
    U8_NEXT(data, offset, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace Platform::Text
