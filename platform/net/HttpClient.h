#pragma once
// The HTTP client: libcurl's multi interface, stepped from the frame loop. Send() only queues a
// transfer; all network work happens inside Step(), which never blocks (one curl_multi_perform,
// then finished transfers are harvested and stalled ones ended). Nothing calls back: a caller
// polls its HttpRequest (or a routine waits for it as an AsyncOperation).
//
// Transport rules, the same for every request:
// - HTTPS only, also after a redirect (at most 8 are followed); peer and host name are always
//   verified against the system's CA bundle plus the options' caFile. No option turns this off.
//   The system's certificates are read from its hashed directory (/etc/ssl/certs) as a
//   verification needs them, the caFile is parsed in the constructor. Only a system without
//   that directory, or an options' systemCaFile, has its whole bundle parsed, once, on a thread
//   started by the constructor (about 28 ms for Debian's bundle): create the client before the
//   first frame, not in the middle of an animation.
// - One multi handle shares its connections: HTTP/1.1 keep-alive is reused, HTTP/2 is asked for
//   through ALPN and used when the server offers it.
// - Waiting is bounded by the connect time-out, the stall time-out and the body cap of
//   HttpClientOptions; each ends the request with an error text.
//
// Cancellation: dropping the last shared_ptr to an unfinished request removes its transfer from
// the multi handle and frees it (the connection is closed, the server sees it go).
// Destroying the client ends its unfinished requests with an error.
//
// Hazards: not thread-safe (one thread, like the frame loop). Name lookups run in libcurl's own
// resolver thread, which is what keeps a slow DNS from blocking the frame.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpClientOptions.h"

namespace Platform {

class HttpRequest;

// Request headers in the order they are sent.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The app's client, created on first use with the setting "ca_file" as the extra CA file.
  static HttpClient& Default();

  // Queues a request; the returned request is never done inside this call unless it could not
  // be set up at all (an unreadable CA file or one without a certificate, libcurl out of memory),
  // in which case its Error() says why. A request sent while the trust store is still being
  // parsed is handed to libcurl by the first Step after the parse, a Step waiting up to 0.5 ms for
  // it (a CA file that turns out not to parse fails the request there).
  // A non-empty body is sent as the request body (for example a form for "POST").
  std::shared_ptr<HttpRequest> Send(std::string method, std::string url, HttpHeaders headers = {},
                                    std::string body = {});

  // Like Send, for a request of the client's one sequence: requests sent this way go to libcurl
  // one at a time, in the order sent, each as soon as the one before it has ended (finished,
  // failed or dropped), within the Step that sees that end, so a caller can queue the next one
  // before the answer to the previous one is in and still never have two on the wire.
  std::shared_ptr<HttpRequest> SendInSequence(std::string method, std::string url,
                                              HttpHeaders headers = {});

  // One non-blocking round: moves every transfer forward as far as its sockets allow, finishes
  // the ones that ended and ends the ones that stalled. The engine calls it once per frame.
  void Step();

  // Waits up to `max` for socket activity or a libcurl timer, without stepping; returns at once
  // when nothing is in flight. For tests and tools: the frame loop must never wait.
  void Wait(std::chrono::milliseconds max);
  // Wait(max), then Step().
  void Poll(std::chrono::milliseconds max);
  // Steps as sockets become ready until `deadline`, sleeping while nothing is in flight: what a
  // frame loop does with the time left before its next frame, so that answers are taken in and
  // the next request of the sequence leaves between frames.
  void PollUntil(std::chrono::steady_clock::time_point deadline);

  // Transfers in flight (sent and neither finished nor cancelled).
  std::size_t ActiveCount() const;

  const HttpClientOptions& Options() const;

 private:
  friend class HttpRequest;
  struct Core;
  // Hands a request to libcurl, or fails it with the reason it cannot be.
  void Start(HttpRequest& request);
  // Starts the requests sent while the trust store was loading, once it is ready.
  void StartWaitingRequests();
  // Hands the next request of the sequence to libcurl when none of it is in flight; true when
  // one was started.
  bool StartNextInSequence();
  std::shared_ptr<Core> core_;
};

}  // namespace Platform

#include "platform/net/HttpRequest.h"
