#pragma once
// OpenSSL's own start-up (reading its configuration file, loading its providers: one to two
// milliseconds) begun on a worker thread early in the app's start, so that the HTTP client and
// whatever else first asks OpenSSL for something find it done instead of doing it on the frame
// thread. OpenSSL's initialisation is safe to race: a caller that comes while it runs waits for it.
//
// Hazard: OpenSSL tears itself down at exit; the process must not end while the worker is still
// inside OpenSSL. The future Begin returns waits for the worker when it is destroyed: keep it in
// the scope that ends the app.
#include <future>

namespace Platform {

class CryptoStartUp {
 public:
  // The worker's future; not valid when no thread could be had (OpenSSL then starts on first use).
  [[nodiscard]] static std::future<void> Begin();
};

}  // namespace Platform
