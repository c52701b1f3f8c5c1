#pragma once
// Random (version 4) UUIDs. The bytes come from OpenSSL's cryptographic generator because callers
// use them as credentials (an access token is one); a general-purpose PRNG would make such a
// token guessable from a few observed ones.
#include <array>
#include <cstdint>
#include <string>

namespace Platform {

class Uuid {
 public:
  // 16 random bytes with the version (4) and variant (10xx) bits set. Throws std::runtime_error
  // when the system's random source cannot be read; never falls back to weaker randomness.
  static std::array<std::uint8_t, 16> NewV4Bytes();
  // The standard text form, 8-4-4-4-12 lowercase hexadecimal digits.
  static std::string NewV4();
  static std::string ToText(const std::array<std::uint8_t, 16>& bytes);
};

}  // namespace Platform
