/*
 * Computes the digest of a block already in memory in a single pass and spells bytes as
 * hexadecimal; the text overload views the same characters as bytes, so nothing is copied or
 * re-encoded.
 */
#include "platform/os/Sha256.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace Platform {

Sha256::Bytes Sha256::Digest(std::span<const std::uint8_t> bytes) {
  // The smart pointer frees the context on the throwing path too; a failed allocation is caught by
  // the null test below.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  Bytes digest{};
  unsigned int length = 0;
  // These EVP calls return 1 on success, and || stops at the first failure, so no step runs on a
  // context that was not set up.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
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
