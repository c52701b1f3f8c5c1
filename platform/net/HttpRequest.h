#pragma once
// One HTTP request sent by an HttpClient, and what came back. Created by HttpClient::Send and
// filled in while the client steps; read it once IsDone().
//
// Outcome rules:
// - A complete response: StatusCode() is its code, Text()/Bytes() the body. Error() is empty,
//   except for a status of 400 or more, where it is the status line as the server sent it
//   without the line end (for example "HTTP/1.1 404 Not Found"); the body is still readable.
// - A transport failure (refused, time-out, TLS, body over the cap, cancelled by the client's
//   end): StatusCode() is 0 and the body is empty, even if part of a response had arrived, so a
//   caller that looks only at the code never takes a cut-off body for an answer. Error() is
//   libcurl's message, or our own for the stall time-out and the body cap.
// Redirects are followed; status, headers and body are those of the last response.
//
// Hazard: dropping the last shared_ptr before IsDone() cancels the transfer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/AsyncOperation.h"
#include "platform/net/HttpClient.h"

namespace Platform {

class HttpRequest : public AsyncOperation {
 public:
  ~HttpRequest() override;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& Method() const { return method_; }
  const std::string& Url() const { return url_; }
  const HttpHeaders& RequestHeaders() const { return requestHeaders_; }

  bool IsDone() const override { return done_; }
  // Body bytes received over the announced content length, 0 while the length is unknown
  // (before the headers, or a chunked body); 1 once done.
  float Progress() const override;

  // 0 when no complete response arrived.
  int StatusCode() const { return statusCode_; }
  // The last response's status line without its line end, empty before one arrived.
  const std::string& StatusLine() const { return statusLine_; }
  const std::string& Text() const { return body_; }
  // Bytes readable from Text().data() on: the body keeps kBodySpare bytes of spare capacity when
  // its length was announced, so a JSON parser that reads ahead can parse it in place.
  std::size_t TextReadable() const { return body_.capacity(); }
  static constexpr std::size_t kBodySpare = 64;
  // Moves the body out with its spare capacity, for a reader that keeps it without a copy;
  // Text() and Bytes() are empty afterwards.
  std::string TakeText() {
    std::string body;
    body.swap(body_);
    return body;
  }
  std::span<const std::uint8_t> Bytes() const;
  // Empty on success.
  const std::string& Error() const { return error_; }
  // The last value of a response header, by case-insensitive name.
  std::optional<std::string> ResponseHeader(std::string_view name) const;

 private:
  friend class HttpClient;
  HttpRequest(std::string method, std::string url, HttpHeaders headers, std::string body);

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int OnTransfer(void* self, std::int64_t downTotal, std::int64_t downNow,
                        std::int64_t upTotal, std::int64_t upNow);

  // Sets up the easy handle; returns an error text, empty on success.
  std::string Prepare(const HttpClient::Core& core);
  // Ends the request with libcurl's result for it.
  void Finish(int curlCode);
  // Ends the request with a transport failure of our own.
  void Fail(std::string error);
  void ReleaseHandle();
  void Touch();

  std::string method_;
  std::string url_;
  HttpHeaders requestHeaders_;
  std::string requestBody_;

  std::weak_ptr<HttpClient::Core> core_;
  void* easy_ = nullptr;        // CURL*
  void* headerList_ = nullptr;  // curl_slist*
  char errorBuffer_[256] = {};  // CURL_ERROR_SIZE
  std::size_t maxBodyBytes_ = 0;
  bool overCap_ = false;
  std::int64_t lastUpload_ = 0;
  // The browser's fetch: when it was sent, and whether the response's headers have arrived.
  std::chrono::steady_clock::time_point startedAt_{};
  bool headersIn_ = false;
  std::chrono::steady_clock::time_point lastActivity_{};

  bool done_ = false;
  int statusCode_ = 0;
  std::string statusLine_;
  HttpHeaders responseHeaders_;
  std::string body_;
  std::int64_t contentLength_ = -1;
  std::string error_;
};

}  // namespace Platform
