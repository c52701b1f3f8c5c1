#include "platform/net/CryptoStartUp.h"

#include <openssl/crypto.h>

#include <system_error>

namespace Platform {

std::future<void> CryptoStartUp::Begin() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page without threads has none to give: std::async never comes back there, and the page
  // never starts.
  return {};
#endif
  try {
    return std::async(std::launch::async,
                      [] { OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr); });
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace Platform
