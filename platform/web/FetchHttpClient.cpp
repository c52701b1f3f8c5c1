// HttpClient and HttpRequest in the browser: each request is one Emscripten Fetch (the browser's
// XMLHttpRequest underneath), behind the same interface as the libcurl backend.
//
// What differs from libcurl and why:
// - The browser does TLS, redirects and connection reuse; it trusts its own CA store, so the
//   options' CA files are not used (a page is served from the same origin as the API).
// - The browser's callbacks run between frames, from its event loop; they only record what
//   arrived. Step() is where time-outs are enforced: a request whose response headers have not
//   come within the connect time-out (the browser hides the connection itself), or that got no
//   byte for the stall time-out, is aborted with the native client's texts. The body cap is
//   checked on every progress event.
// - The status line is rebuilt as "HTTP/1.1 <code> <text>" from the status the browser reports
//   (the browser hides the real line), so error texts keep their native form.
//
// Hazards: emscripten_fetch_close frees the fetch but leaves its XMLHttpRequest running, whose
// handlers go on writing into the freed memory as the answer comes in (heap corruption); a
// request that ends before its fetch does (time-out, body cap, cancelled) therefore stops the
// XMLHttpRequest first, handlers removed (AbortTransfer). A callback may still be under way for a
// fetch being closed, so every callback first checks that the fetch still belongs to a request
// (userData is cleared before the close).
#include <emscripten/em_js.h>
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
  // Unfinished requests. Raw pointers: a request takes itself out when it finishes or dies.
  std::vector<HttpRequest*> active;
  // The sequence (SendInSequence): requests not yet started, in the order sent, and the one in
  // flight. Raw pointers, taken out by the request as for `active`.
  std::deque<HttpRequest*> sequence;
  HttpRequest* sequenceActive = nullptr;
  // The client, for starting the next of the sequence when one ends; null once it is going.
  HttpClient* owner = nullptr;
};

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

emscripten_fetch_t* FetchOf(void* easy) { return static_cast<emscripten_fetch_t*>(easy); }

// Stops the XMLHttpRequest behind fetch `id` without a callback: its handlers are dropped first.
EM_JS(void, AbortTransfer, (unsigned id), {
  var xhr = Fetch.xhrs[id - 1];
  if (!xhr) return;
  xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
  xhr.abort();
});

constexpr unsigned short kFetchDone = 4;

}  // namespace

void HttpRequest::Touch() {
  if (std::shared_ptr<HttpClient::Core> core = core_.lock()) lastActivity_ = core->options.clock();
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
    if (fetch->readyState != kFetchDone) AbortTransfer(fetch->id);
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
  // Requests may outlive the client; they must not wait for steps that will never come.
  std::vector<HttpRequest*> active = core_->active;
  active.insert(active.end(), core_->sequence.begin(), core_->sequence.end());
  for (HttpRequest* request : active) {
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

const HttpClientOptions& HttpClient::Options() const { return core_->options; }

std::size_t HttpClient::ActiveCount() const { return core_->active.size(); }

std::shared_ptr<HttpRequest> HttpClient::Send(std::string method, std::string url,
                                              HttpHeaders headers, std::string body) {
  std::shared_ptr<HttpRequest> request(
      new HttpRequest(std::move(method), std::move(url), std::move(headers), std::move(body)));
  Start(*request);
  return request;
}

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
  request.startedAt_ = request.lastActivity_;

  // The browser's callbacks, run between frames. Lambdas here share this member's access to
  // the request.
  static constexpr auto onProgress = [](emscripten_fetch_t* fetch) {
    auto* request = static_cast<HttpRequest*>(fetch->userData);
    if (!request || request->done_) return;
    request->Touch();
    if (fetch->totalBytes > 0) request->contentLength_ = static_cast<std::int64_t>(fetch->totalBytes);
    if (fetch->totalBytes > request->maxBodyBytes_ || fetch->dataOffset > request->maxBodyBytes_) {
      request->Fail(fmt::format("response body exceeds {} bytes", request->maxBodyBytes_));
    }
  };

  static constexpr auto onStateChange = [](emscripten_fetch_t* fetch) {
    auto* request = static_cast<HttpRequest*>(fetch->userData);
    if (!request || request->done_ || fetch->readyState < 2) return;
    request->headersIn_ = true;
    request->Touch();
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
  attr.onreadystatechange = onStateChange;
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
  const auto now = core_->options.clock();
  std::vector<HttpRequest*> active = core_->active;
  for (HttpRequest* request : active) {
    const auto& options = core_->options;
    if (!request->headersIn_ && now - request->startedAt_ >= options.connectTimeout) {
      request->Fail(fmt::format("Connection timed out after {} milliseconds",
                                options.connectTimeout.count()));
    } else if (now - request->lastActivity_ >= options.stallTimeout) {
      request->Fail(fmt::format("Operation timed out: no data from the server for {} ms",
                                options.stallTimeout.count()));
    }
  }
  while (StartNextInSequence()) {
  }
}

void HttpClient::Wait(std::chrono::milliseconds) {}

void HttpClient::Poll(std::chrono::milliseconds max) {
  Wait(max);
  Step();
}

// The page cannot wait: the browser delivers answers between frames, never inside one.
void HttpClient::PollUntil(std::chrono::steady_clock::time_point) { Step(); }

}  // namespace Platform
