// What every HTTP backend's request does alike (libcurl natively, the browser's fetch in the web
// build): reading the outcome, and ending with a transport failure. The transfer itself, and
// ReleaseHandle, are the backend's.
#include <algorithm>
#include <cctype>

#include "platform/net/HttpRequest.h"

namespace Platform {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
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
  return static_cast<float>(std::clamp(fraction, 0.0, 1.0));
}

std::span<const std::uint8_t> HttpRequest::Bytes() const {
  return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
  for (auto it = responseHeaders_.rbegin(); it != responseHeaders_.rend(); ++it) {
    if (EqualsIgnoringCase(it->first, name)) return it->second;
  }
  return std::nullopt;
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

}  // namespace Platform
