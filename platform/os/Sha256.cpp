#include "platform/os/Sha256.h"

// The digest functions OpenSSL 3 keeps for compatibility: they compute SHA-256 directly, where
// EVP's first use loads OpenSSL's configuration and providers (about a millisecond, at start-up:
// the deep link socket's name is a digest).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <stdexcept>

namespace Platform {

Sha256::Bytes Sha256::Digest(std::span<const std::uint8_t> bytes) {
  static_assert(SHA256_DIGEST_LENGTH == std::tuple_size_v<Bytes>);
  SHA256_CTX context;
  Bytes digest{};
  if (SHA256_Init(&context) != 1 || SHA256_Update(&context, bytes.data(), bytes.size()) != 1 ||
      SHA256_Final(digest.data(), &context) != 1) {
    throw std::runtime_error(
        "OpenSSL could not compute a SHA-256 digest; check the libssl install");
  }
  return digest;
}

Sha256::Bytes Sha256::Digest(std::string_view bytes) {
  return Digest(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()));
}

std::string Sha256::Hex(std::span<const std::uint8_t> bytes, bool uppercase) {
  const char* digits = uppercase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // The high half comes first: 0xAF becomes "af".
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0x0F]);
  }
  return text;
}

}  // namespace Platform
