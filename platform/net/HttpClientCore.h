#pragma once
// What an HttpClient shares with its requests: the multi handle, the options, the CA bundle and
// the transfers in flight. Requests hold it weakly, so a request that outlives its client only
// finds that the client is gone. Internal to platform/net.
#include <curl/curl.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace Platform {

struct HttpClient::Core {
  CURLM* multi = nullptr;
  HttpClientOptions options;
  // The trust anchors: the system bundle plus the extra CA file, parsed once. Every new
  // connection's TLS context shares it; parsing the system's 144 certificates for each
  // connection, as libcurl otherwise does, costs about 28 ms, two frames, every time.
  X509_STORE* trust = nullptr;
  // Why no request can be sent (the CA file is unusable); every Send fails with it.
  std::string setupError;
  // Unfinished requests. Raw pointers: a request takes itself out when it finishes or dies.
  std::vector<HttpRequest*> active;

  Core() = default;
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  ~Core() {
    if (trust) X509_STORE_free(trust);
  }
};

}  // namespace Platform
