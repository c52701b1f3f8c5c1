/*
 * Screens one text in three passes and throws a Refusal at the first rule it breaks. The order
 * matters: the UTF-8 check comes first because Next reads continuation bytes without testing for
 * the end of the text. The code points are then examined one by one, and length is judged last.
 */
#include "server/ProfileText.h"

#include <fmt/format.h>

#include <cstdint>

#include "platform/text/TextElements.h"
#include "platform/text/Utf8.h"
#include "server/Refusal.h"

namespace Corvel::Server {

namespace {

bool IsRefusedCodePoint(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Decodes well-formed UTF-8 (checked before) one code point at a time.
std::uint32_t Next(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
  };
  std::uint32_t lead = byte(at);
  if (lead < 0x80) {
    at += 1;
    return lead;
  }
  // The lead byte gives the length, and the mask keeps its payload bits. E3 81 82 has length 3 and
  // mask 0x0F: 0x3, then 0xC1, then 0x3042.
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  std::uint32_t c = lead & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
  at += static_cast<std::size_t>(length);
  return c;
}

}  // namespace

void ProfileText::Check(std::string_view text, int limit, const char* what) {
  if (!Platform::Text::IsWellFormedUtf8(text)) {
    throw Refusal(400, fmt::format("The {} is not valid UTF-8 text.", what));
  }
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t c = Next(text, at);
    if (IsRefusedCodePoint(c)) {
      throw Refusal(400, fmt::format("The {} may not contain control characters, direction "
                                     "overrides or a byte order mark (U+{:04X} found).",
                                     what, c));
    }
  }
  // With a limit of 10, more than 80 bytes is refused outright, so elements are counted only in
  // text of bounded size. Both cases give the same message.
  if (text.size() > static_cast<std::size_t>(limit) * kBytesPerElement ||
      Platform::Text::CountTextElements(text) > limit) {
    throw Refusal(400, fmt::format("The {} may have at most {} characters.", what, limit));
  }
}

}  // namespace Corvel::Server
