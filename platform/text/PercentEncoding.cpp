/*
 * Turns bytes into percent-encoded text and back, one byte at a time, so multi-byte UTF-8
 * characters become several triplets.
 */
#include "platform/text/PercentEncoding.h"

namespace Platform::Text {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The worst case, every byte escaped, triples the length.
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    // Unsigned, so bytes from 0x80 up give a digit index of 0 to 15: 0xE9 splits into 14 and 9 and
    // becomes %E9.
    auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> PercentDecode(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out.push_back(encoded[i]);
      continue;
    }
    // Both digits must exist: in "%4" i + 2 is 2, equal to the size, so it is rejected, while
    // "%41" passes.
    if (i + 2 >= encoded.size()) return std::nullopt;
    int high = HexValue(encoded[i + 1]);
    int low = HexValue(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>((high << 4) | low));
    i += 2;
  }
  return out;
}

}  // namespace Platform::Text
