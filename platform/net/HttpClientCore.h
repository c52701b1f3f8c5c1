#pragma once
// What an HttpClient shares with its requests: the multi handle, the options, the CA bundle and
// the transfers in flight. Requests hold it weakly, so a request that outlives its client only
// finds that the client is gone. Internal to platform/net.
#include <curl/curl.h>

#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace Platform {

struct HttpClient::Core {
  CURLM* multi = nullptr;
  HttpClientOptions options;
  // System bundle plus the extra CA file, PEM; empty when there is no extra file (libcurl then
  // uses the system bundle itself).
  std::string caBundle;
  // Why no request can be sent (the CA file is unusable); every Send fails with it.
  std::string setupError;
  // Unfinished requests. Raw pointers: a request takes itself out when it finishes or dies.
  std::vector<HttpRequest*> active;
};

}  // namespace Platform
