/*
 * Checks the form of a token and turns it into the hex digest used for storage. Hash accepts input
 * of any length and does not check the form itself, so callers run IsWellFormed first.
 */
#include "server/AccessToken.h"

#include <openssl/sha.h>

namespace Corvel::Server {

bool AccessToken::IsWellFormed(std::string_view token) {
  if (token.size() != 32) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string AccessToken::Hash(std::string_view token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * SHA256_DIGEST_LENGTH);
  for (unsigned char byte : digest) {
    // High half first: the byte 0x0A becomes "0a".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

}  // namespace Corvel::Server
