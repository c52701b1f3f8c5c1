#pragma once
// What an HttpClient shares with its requests: the multi handle, the options, the CA bundle and
// the transfers in flight. Requests hold it weakly, so a request that outlives its client only
// finds that the client is gone. Internal to platform/net.
#include <curl/curl.h>
#include <openssl/x509.h>

#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace Platform {

// A trust store built off the app's thread, with why it cannot be used (empty on success).
struct TrustLoad {
  std::unique_ptr<X509_STORE, void (*)(X509_STORE*)> store{nullptr, X509_STORE_free};
  std::string error;
};

struct HttpClient::Core {
  CURLM* multi = nullptr;
  HttpClientOptions options;
  // The trust anchors: the system bundle plus the extra CA file, parsed once. Every new
  // connection's TLS context shares it; parsing the system's 144 certificates for each
  // connection, as libcurl otherwise does, costs about 28 ms, two frames, every time.
  // Parsing them takes about 19 ms, so a worker thread started with the client does it. Requests
  // sent before it is done wait in `waitingForTrust` and start in the first Step after it is
  // (TakeTrust): start-up does not wait for the parse, and a frame at most 0.5 ms of it. The
  // worker only parses; its result is taken over on the client's own thread.
  X509_STORE* trust = nullptr;
  std::future<TrustLoad> pendingTrust;
  // Why no request can be sent (the CA file is unusable); every Send fails with it.
  std::string setupError;
  // Unfinished requests. Raw pointers: a request takes itself out when it finishes or dies.
  std::vector<HttpRequest*> active;
  // Sent while the trust store was loading, in the order sent; not yet handed to libcurl. Raw
  // pointers, taken out by the request as for `active`.
  std::vector<HttpRequest*> waitingForTrust;
  // The sequence (SendInSequence): requests not yet handed to libcurl, in the order sent, and the
  // one in flight. Raw pointers, taken out by the request as for `active`.
  std::deque<HttpRequest*> sequence;
  HttpRequest* sequenceActive = nullptr;

  Core() = default;
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  ~Core() {
    if (pendingTrust.valid()) pendingTrust.wait();
    if (trust) X509_STORE_free(trust);
  }
  // Whether the trust store is still being parsed.
  bool TrustLoading() const {
    return pendingTrust.valid() &&
           pendingTrust.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }
  // Takes over the worker's trust store, waiting for it if it is not ready yet.
  void TakeTrust() {
    if (!pendingTrust.valid()) return;
    TrustLoad loaded = pendingTrust.get();
    trust = loaded.store.release();
    if (setupError.empty()) setupError = std::move(loaded.error);
  }
};

}  // namespace Platform
