#include "platform/text/TextElements.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace Platform::Text {

namespace {

bool IsMark(std::int8_t type) {
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// Whether a character that starts an element takes the marks after it into that element.
bool AbsorbsMarks(std::int8_t type) {
  return !(IsMark(type) || type == U_CONTROL_CHAR || type == U_FORMAT_CHAR ||
           type == U_UNASSIGNED || type == U_SURROGATE);
}

}  // namespace

std::vector<int> TextElementStarts(std::string_view utf8) {
  std::vector<int> starts;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t offset = 0;
  int unit = 0;  // UTF-16 position of the character being read
  bool absorbing = false;
  while (offset < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) {
      // Ill-formed: one replacement unit that stands alone.
      starts.push_back(unit);
      unit += 1;
      absorbing = false;
      continue;
    }
    const auto type = static_cast<std::int8_t>(u_charType(c));
    if (!(IsMark(type) && absorbing)) {
      starts.push_back(unit);
      absorbing = AbsorbsMarks(type);
    }
    unit += U16_LENGTH(c);
  }
  return starts;
}

int CountTextElements(std::string_view utf8) {
  return static_cast<int>(TextElementStarts(utf8).size());
}

}  // namespace Platform::Text
