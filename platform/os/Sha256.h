#pragma once
// SHA-256 digests through OpenSSL, and the hexadecimal text of a digest.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Platform {

class Sha256 {
 public:
  using Bytes = std::array<std::uint8_t, 32>;

  // Throws std::runtime_error if OpenSSL cannot compute the digest (a broken installation).
  static Bytes Digest(std::span<const std::uint8_t> bytes);
  static Bytes Digest(std::string_view bytes);
  // Two hexadecimal digits per byte, in order; uppercase or lowercase letters.
  static std::string Hex(std::span<const std::uint8_t> bytes, bool uppercase);
};

}  // namespace Platform
