#pragma once
// One client connection of HttpServer: a bare socket until the client's first bytes, then the
// TLS handshake (the connection is in the ConnectionTable's list of handshakes until it is done,
// and may be evicted from it to make room), then requests one after another (keep-alive), each
// read under the request deadline and the header, URL and body caps, answered by the routes (on
// the worker pool when they need the database) and written back, streamed in chunks when the
// answer is a ChunkSource. A plain connection (the listener for a proxy in front, see
// HttpServer::BindPlain) has no handshake and reads its requests from the socket itself. Lives as
// long as an operation of it is pending: every completion handler holds a shared_ptr to it. All
// its socket work runs on the one network thread its socket belongs to; work done on a worker is
// posted back there.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <memory>
#include <optional>
#include <string>

#include "server/HttpServerState.h"

namespace Corvel::Server {

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  // `address` is the client's, already admitted to the state's ConnectionTable (released here).
  // A plain connection is a proxy's: no TLS, not counted per address, and the client's own
  // address taken from the proxy's X-Forwarded-For.
  HttpConnection(boost::asio::ip::tcp::socket socket, boost::asio::ip::address address,
                 HttpServerState& state, bool plain = false);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  void Start();
  std::uint64_t Id() const { return id_; }
  // Closes the connection (from its own thread) to make room for a new one.
  void Evict() { Close(); }
  boost::asio::any_io_executor Executor() { return executor_; }

 private:
  using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

  void Handshake();
  void ReadRequest();
  void ReadRest();
  void OnSome(boost::beast::error_code error, std::size_t consumed);
  void OnRead(boost::beast::error_code error);
  void Refuse(int status, const char* message);
  void Answer(httplib::Request request);
  void Send(std::shared_ptr<HttpReply> reply);
  void SendChunk(std::shared_ptr<HttpReply> reply, std::shared_ptr<std::string> chunk, bool last);
  void NextChunk(std::shared_ptr<HttpReply> reply);
  void Finish(boost::beast::error_code error);
  void Cork(bool on);
  void Close();
  void Shutdown();
  void Linger(std::size_t discarded);

  boost::beast::tcp_stream& Tcp() {
    return stream_ ? boost::beast::get_lowest_layer(*stream_) : *tcp_;
  }
  // Calls `io` with the stream requests are read from and answers written to: the TLS stream,
  // or on a plain connection the socket itself.
  template <class Io>
  void WithStream(Io&& io) {
    if (stream_) {
      io(*stream_);
    } else {
      io(*tcp_);
    }
  }

  boost::asio::any_io_executor executor_;
  // The bare socket until the client's first bytes arrive, then the TLS stream over it.
  std::optional<boost::beast::tcp_stream> tcp_;
  std::optional<Stream> stream_;
  HttpServerState& state_;
  boost::asio::ip::address address_;
  std::uint64_t id_;
  std::chrono::steady_clock::time_point connected_;
  bool plain_ = false;
  bool handshaking_ = true;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::size_t consumed_ = 0;  // bytes of the request being read, as parsed so far
  std::string remote_;
  bool first_ = true;
  bool keepAlive_ = false;
  bool busy_ = false;
  bool linger_ = false;
  bool corked_ = false;
  // The request being answered, for the access log.
  httplib::Request request_;
  int status_ = 0;
  std::size_t bytes_ = 0;
  std::shared_ptr<void> writing_;  // keeps the message being written alive
};

}  // namespace Corvel::Server
