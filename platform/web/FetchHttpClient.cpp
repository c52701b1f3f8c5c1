// HttpClient and HttpRequest in the browser: each request is one Emscripten Fetch (the browser's
// XMLHttpRequest underneath), behind the same interface as the libcurl backend.
//
// What differs from libcurl and why:
// - The browser does TLS, redirects and connection reuse; it trusts its own CA store, so the
//   options' CA files are not used (a page is served from the same origin as the API).
// - The browser's callbacks run between frames, from its event loop; they only record what
//   arrived. Step() is where time-outs are enforced: a request without progress for the stall
//   time-out, or not connected (no header) within the connect time-out, is aborted with the same
//   texts as the native client. The body cap is checked on every progress event.
// - The status line is rebuilt as "HTTP/1.1 <code> <text>" from the status the browser reports
//   (the browser hides the real line), so error texts keep their native form.
//
// Hazards: emscripten_fetch_close aborts a transfer still in flight; a callback may still come
// for it, so every callback first checks that the fetch still belongs to a request
// (userData is cleared before the close).
#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>

#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace Platform {

struct HttpClient::Core {
  HttpClientOptions options;
  std::vector<HttpRequest*> active;
  // SendInSequence's requests not yet started, and the one of them in flight.
  std::deque<HttpRequest*> sequence;
  HttpRequest* sequenceActive = nullptr;
  // The client, for starting the next of the sequence when one ends; null once it is going.
  HttpClient* owner = nullptr;
};

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

emscripten_fetch_t* FetchOf(void* easy) {
  return static_cast<emscripten_fetch_t*>(easy);
}

}  // namespace

HttpRequest::HttpRequest(std::string method, std::string url, HttpHeaders headers, std::string body)
    : method_(std::move(method)),
      url_(std::move(url)),
      requestHeaders_(std::move(headers)),
      requestBody_(std::move(body)) {}

HttpRequest::~HttpRequest() {
  ReleaseHandle();
}

float HttpRequest::Progress() const {
  if (done_) return 1.0f;
  if (contentLength_ <= 0) return 0.0f;
  double fraction = static_cast<double>(body_.size()) / static_cast<double>(contentLength_);
  return static_cast<float>(std::min(fraction, 1.0));
}

std::span<const std::uint8_t> HttpRequest::Bytes() const {
  return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : responseHeaders_) {
    if (SameNameIgnoringCase(key, name)) found = value;
  }
  return found;
}

void HttpRequest::Touch() {
  if (std::shared_ptr<HttpClient::Core> core = core_.lock()) lastActivity_ = core->options.clock();
}

void HttpRequest::Fail(std::string error) {
  ReleaseHandle();
  statusCode_ = 0;
  body_.clear();
  body_.shrink_to_fit();
  contentLength_ = -1;
  error_ = std::move(error);
  done_ = true;
}

// A request of the sequence that ends (done, failed or dropped) starts the next one at once, from
// the browser's callback: the page has no time between frames to step the client in, and the
// pictures of a preparation would otherwise leave one a frame.
void HttpRequest::ReleaseHandle() {
  HttpClient* moveOn = nullptr;
  if (std::shared_ptr<HttpClient::Core> core = core_.lock()) {
    auto& active = core->active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
    auto& sequence = core->sequence;
    sequence.erase(std::remove(sequence.begin(), sequence.end(), this), sequence.end());
    if (core->sequenceActive == this) {
      core->sequenceActive = nullptr;
      moveOn = core->owner;
    }
  }
  core_.reset();
  if (emscripten_fetch_t* fetch = FetchOf(easy_)) {
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
  }
  easy_ = nullptr;
  if (moveOn) moveOn->StartNextInSequence();
}

HttpClient::HttpClient(HttpClientOptions options) : core_(std::make_shared<Core>()) {
  if (!options.clock) options.clock = [] { return std::chrono::steady_clock::now(); };
  core_->options = std::move(options);
  core_->owner = this;
}

HttpClient::~HttpClient() {
  core_->owner = nullptr;
  std::vector<HttpRequest*> ending = core_->active;
  ending.insert(ending.end(), core_->sequence.begin(), core_->sequence.end());
  for (HttpRequest* request : ending) {
    request->Fail("the HTTP client was shut down before the request finished");
  }
}

HttpClient& HttpClient::Default() {
  static HttpClient* client = [] {
    HttpClientOptions options;
    options.caFile = Settings::Get("ca_file");
    return new HttpClient(std::move(options));
  }();
  return *client;
}

const HttpClientOptions& HttpClient::Options() const {
  return core_->options;
}

std::size_t HttpClient::ActiveCount() const {
  return core_->active.size();
}

std::shared_ptr<HttpRequest> HttpClient::Send(std::string method, std::string url,
                                              HttpHeaders headers, std::string body) {
  std::shared_ptr<HttpRequest> request(
      new HttpRequest(std::move(method), std::move(url), std::move(headers), std::move(body)));
  Start(*request);
  return request;
}

// The sequence moves on in Step (once a frame), as the native client's does: a request that ends
// between frames is followed by the next one at the next frame.
std::shared_ptr<HttpRequest> HttpClient::SendInSequence(std::string method, std::string url,
                                                        HttpHeaders headers) {
  std::shared_ptr<HttpRequest> request(
      new HttpRequest(std::move(method), std::move(url), std::move(headers), {}));
  request->core_ = core_;
  core_->sequence.push_back(request.get());
  StartNextInSequence();
  return request;
}

bool HttpClient::StartNextInSequence() {
  if (core_->sequenceActive || core_->sequence.empty()) return false;
  HttpRequest* next = core_->sequence.front();
  core_->sequence.pop_front();
  next->core_.reset();
  Start(*next);
  if (!next->IsDone()) core_->sequenceActive = next;
  return true;
}

void HttpClient::Start(HttpRequest& request) {
  if (request.url_.rfind("https://", 0) != 0) {
    request.Fail("Protocol not supported: only https URLs are fetched");
    return;
  }
  request.core_ = core_;
  request.maxBodyBytes_ = core_->options.maxBodyBytes;
  request.lastActivity_ = core_->options.clock();

  // The browser's callbacks, run between frames. Lambdas here share this member's access to
  // the request.
  static constexpr auto onProgress = [](emscripten_fetch_t* fetch) {
    auto* request = static_cast<HttpRequest*>(fetch->userData);
    if (!request || request->done_) return;
    request->Touch();
    if (fetch->totalBytes > 0)
      request->contentLength_ = static_cast<std::int64_t>(fetch->totalBytes);
    if (fetch->totalBytes > request->maxBodyBytes_ || fetch->dataOffset > request->maxBodyBytes_) {
      request->Fail(fmt::format("response body exceeds {} bytes", request->maxBodyBytes_));
    }
  };

  static constexpr auto onSuccess = [](emscripten_fetch_t* fetch) {
    auto* request = static_cast<HttpRequest*>(fetch->userData);
    if (!request || request->done_) return;
    if (fetch->numBytes > request->maxBodyBytes_) {
      request->Fail(fmt::format("response body exceeds {} bytes", request->maxBodyBytes_));
      return;
    }
    request->statusCode_ = fetch->status;
    request->statusLine_ = Trim(fmt::format("HTTP/1.1 {} {}", fetch->status, fetch->statusText));
    // Headers as "name: value\r\n" lines.
    std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    std::string raw(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
    raw.resize(length);
    std::string_view rest(raw);
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      request->responseHeaders_.emplace_back(std::string(Trim(line.substr(0, colon))),
                                             std::string(Trim(line.substr(colon + 1))));
    }
    request->body_.reserve(static_cast<std::size_t>(fetch->numBytes) + HttpRequest::kBodySpare);
    request->body_.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    if (request->statusCode_ >= 400) request->error_ = request->statusLine_;
    request->ReleaseHandle();
    request->done_ = true;
  };

  static constexpr auto onError = [](emscripten_fetch_t* fetch) {
    auto* request = static_cast<HttpRequest*>(fetch->userData);
    if (!request || request->done_) return;
    // The browser answers an HTTP error status through this callback too: that is a complete
    // response, not a transport failure.
    if (fetch->status >= 400) {
      onSuccess(fetch);
      return;
    }
    request->Fail(fetch->statusText[0] != '\0'
                      ? fmt::format("the browser could not fetch the URL: {}", fetch->statusText)
                      : std::string("the browser could not fetch the URL (refused, offline, or "
                                    "blocked by the page's origin rules)"));
  };

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", request.method_.c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = onSuccess;
  attr.onerror = onError;
  attr.onprogress = onProgress;
  attr.userData = &request;
  // Emscripten copies neither the header list nor the body: they live in the request, which
  // outlives its fetch (its destructor closes the fetch first).
  static thread_local std::vector<const char*> headerPointers;
  headerPointers.clear();
  for (const auto& [name, value] : request.requestHeaders_) {
    headerPointers.push_back(name.c_str());
    headerPointers.push_back(value.c_str());
  }
  headerPointers.push_back(nullptr);
  attr.requestHeaders = headerPointers.data();
  if (!request.requestBody_.empty()) {
    attr.requestData = request.requestBody_.data();
    attr.requestDataSize = request.requestBody_.size();
  }
  core_->active.push_back(&request);
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url_.c_str());
  if (!fetch) {
    request.Fail("the browser refused to start the request");
    return;
  }
  request.easy_ = fetch;
}

void HttpClient::Step() {
  StartNextInSequence();
  const auto now = core_->options.clock();
  std::vector<HttpRequest*> active = core_->active;
  for (HttpRequest* request : active) {
    const bool connected = request->contentLength_ >= 0;
    const auto limit = connected ? core_->options.stallTimeout : core_->options.connectTimeout;
    if (now - request->lastActivity_ <= limit) continue;
    request->Fail(
        connected
            ? fmt::format("Operation timed out: no data from the server for {} ms", limit.count())
            : fmt::format("Connection timed out after {} milliseconds", limit.count()));
  }
}

void HttpClient::Wait(std::chrono::milliseconds) {}

// The page cannot wait: the browser delivers answers between frames by itself.
void HttpClient::PollUntil(std::chrono::steady_clock::time_point) {
  Step();
}

void HttpClient::Poll(std::chrono::milliseconds max) {
  Wait(max);
  Step();
}

}  // namespace Platform
