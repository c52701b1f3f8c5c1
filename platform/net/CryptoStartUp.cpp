#include "platform/net/CryptoStartUp.h"

#include <openssl/crypto.h>

#include <system_error>

namespace Platform {

std::future<void> CryptoStartUp::Begin() {
  try {
    return std::async(std::launch::async,
                      [] { OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr); });
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace Platform
