/*
 * Draws 16 random bytes from OpenSSL, overwrites six of their bits with the version and variant
 * marks, and writes them as the usual 36-character text.
 */
#include "platform/os/Uuid.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace Platform {

std::array<std::uint8_t, 16> Uuid::NewV4Bytes() {
  std::array<std::uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    char reason[256] = "unknown";
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    throw std::runtime_error(std::string("could not draw random bytes for a UUID (") + reason +
                             "); the system's random source is unavailable, check /dev/urandom");
  }
  // The high half of byte 6 becomes the version, 4, and the low half stays random: 0xAB turns into
  // 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits become 10, so the fourth group starts with 8, 9, a or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return bytes;
}

std::string Uuid::NewV4() {
  return ToText(NewV4Bytes());
}

std::string Uuid::ToText(const std::array<std::uint8_t, 16>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before these bytes give groups of 8-4-4-4-12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace Platform
