/*
 * Turns a stored request into a libcurl transfer and collects its answer. HttpClient calls Prepare
 * before adding the handle to its multi handle; while it steps, libcurl calls back into the
 * request with status, headers, body and progress, and Finish turns the outcome into a status code
 * or an error text. The callbacks receive the request as a raw pointer, so it must stay at its
 * address until ReleaseHandle has detached and freed the handle. The client's shared state is
 * reached only by locking core_.
 */
#include "platform/net/HttpRequest.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/net/HttpClientCore.h"

namespace Platform {

namespace {

// Also drops trailing spaces and tabs. The result is a view into the caller's bytes, so it must be
// copied before libcurl reuses its buffer.
std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' ||
                           line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return TrimLineEnd(text);
}

// SSL_CTX_set_cert_store takes over one reference, so one is added first; otherwise freeing the
// first connection's context would free the store the client still shares. With no store the
// connection fails here instead of going on without the client's trust anchors.
CURLcode UseTrustStore(CURL*, void* sslContext, void* store) {
  auto* trust = static_cast<X509_STORE*>(store);
  if (!trust || X509_STORE_up_ref(trust) != 1) return CURLE_SSL_CACERT_BADFILE;
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), trust);
  return CURLE_OK;
}

}  // namespace

// Returns an empty string on success, otherwise the reason. The handle goes into easy_ at once, so
// ReleaseHandle can still free it after a later step fails. core.trust is read here, which is why
// HttpClient calls TakeTrust before starting a request.
std::string HttpRequest::Prepare(const HttpClient::Core& core) {
  static_assert(sizeof(errorBuffer_) >= CURL_ERROR_SIZE);
  CURL* easy = curl_easy_init();
  if (!easy) return "libcurl could not create a transfer (out of memory?)";
  easy_ = easy;
  maxBodyBytes_ = core.options.maxBodyBytes;

  curl_slist* list = nullptr;
  for (const auto& [name, value] : requestHeaders_) {
    // "Name;" is libcurl's way of sending a header with an empty value; "Name:" would drop it.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    // The append copies the line but leaves the old list untouched on failure, so the old head is
    // kept until the result is known.
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) {
      curl_slist_free_all(list);
      return "libcurl could not store a request header (out of memory?)";
    }
    list = grown;
  }
  // libcurl uses this list without copying it, so it must outlive the handle.
  headerList_ = list;

  // HttpClient::Step reads this pointer back to find the request a finished handle belongs to.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // libcurl must not load a bundle of its own for each connection; the client's store replaces
  // whatever it set up, in the TLS context hook, before the handshake.
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &UseTrustStore);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, core.trust);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(core.options.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, core.options.lowSpeedLimit);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(core.options.lowSpeedTime.count()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

  // CUSTOMREQUEST changes only the method's name. HEAD needs NOBODY, or libcurl would wait for a
  // body that never comes.
  if (method_ == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method_ == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method_ != "POST") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
  }
  if (method_ == "POST" || !requestBody_.empty()) {
    // The body is not copied, so requestBody_ must stay unchanged during the transfer. The
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody_.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(requestBody_.size()));
  }

  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpRequest::OnTransfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // Without this libcurl never calls OnTransfer.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  return {};
}

// Runs once per received chunk. A length of -1 means none was announced, and then only the running
// total is checked: with a cap of 1000, 900 bytes held plus a chunk of 100 is accepted, plus 101
// is refused.
std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<HttpRequest*>(self);
  const std::size_t bytes = size * count;
  curl_off_t length = -1;
  curl_easy_getinfo(static_cast<CURL*>(request->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                    &length);
  request->contentLength_ = length;
  // Refuse as soon as the announced or the received size passes the cap; returning less than
  // was given makes libcurl end the transfer with a write error.
  if ((length >= 0 && static_cast<std::uint64_t>(length) > request->maxBodyBytes_) ||
      request->body_.size() + bytes > request->maxBodyBytes_) {
    request->overCap_ = true;
    return 0;
  }
  if (request->body_.empty() && length > 0)
    request->body_.reserve(static_cast<std::size_t>(length) + kBodySpare);
  request->body_.append(data, bytes);
  request->Touch();
  return bytes;
}

// Splits at the first colon, so "X-Time: 10:30" gives "X-Time" and "10:30". The blank line that
// ends the headers has no colon and is skipped; repeated names stay separate entries.
std::size_t HttpRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<HttpRequest*>(self);
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  request->Touch();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response begins (after a redirect or a "100 Continue"): forget the previous one.
    request->statusLine_ = std::string(TrimLineEnd(line));
    request->responseHeaders_.clear();
    request->body_.clear();
    request->contentLength_ = -1;
    return bytes;
  }
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    request->responseHeaders_.emplace_back(std::string(TrimSpace(line.substr(0, colon))),
                                           std::string(TrimSpace(line.substr(colon + 1))));
  }
  return bytes;
}

int HttpRequest::OnTransfer(void* self, std::int64_t, std::int64_t, std::int64_t,
                            std::int64_t upNow) {
  // Bytes going out count as activity too, so a slow upload is not taken for a stall.
  auto* request = static_cast<HttpRequest*>(self);
  // libcurl also calls this when nothing has moved, so only a changed count may restart the stall
  // time-out.
  if (upNow != request->lastUpload_) {
    request->lastUpload_ = upNow;
    request->Touch();
  }
  return 0;
}

void HttpRequest::Touch() {
  if (std::shared_ptr<HttpClient::Core> core = core_.lock()) lastActivity_ = core->options.clock();
}

// An HTTP error is still a completed transfer: a 404 sets statusCode_ and puts the status line in
// error_, keeping the body. The status must be read before ReleaseHandle frees the handle.
void HttpRequest::Finish(int curlCode) {
  auto code = static_cast<CURLcode>(curlCode);
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
    statusCode_ = static_cast<int>(status);
    if (statusCode_ >= 400) error_ = statusLine_;
    ReleaseHandle();
    done_ = true;
    return;
  }
  // Checked first, because libcurl would report the refused chunk only as a write error.
  if (overCap_) {
    Fail(fmt::format("response body exceeds {} bytes", maxBodyBytes_));
  } else if (errorBuffer_[0] != '\0') {
    Fail(std::string(errorBuffer_));
  } else {
    Fail(curl_easy_strerror(code));
  }
}

// Erases from the client's lists, which is why HttpClient loops over copies of them. Clearing
// sequenceActive lets the next request of the sequence start. The handle leaves the multi handle
// before it is freed, and the header list goes last. Pointers are nulled, so a second call does
// nothing.
void HttpRequest::ReleaseHandle() {
  if (std::shared_ptr<HttpClient::Core> core = core_.lock()) {
    auto& active = core->active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
    auto& waiting = core->waitingForTrust;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    auto& sequence = core->sequence;
    sequence.erase(std::remove(sequence.begin(), sequence.end(), this), sequence.end());
    if (core->sequenceActive == this) core->sequenceActive = nullptr;
    if (easy_ && core->multi) curl_multi_remove_handle(core->multi, static_cast<CURL*>(easy_));
  }
  core_.reset();
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  easy_ = nullptr;
  if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
  headerList_ = nullptr;
}

}  // namespace Platform
