#include "server/HttpConnection.h"

#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <boost/asio/post.hpp>
#include <iterator>
#include <sstream>

namespace Corvel::Server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

constexpr std::size_t kTlsRecordBytes = 16 * 1024;
// What the read buffer may hold beyond the header cap: room for the start of a body, or the
// next pipelined request, behind a header block of the largest size allowed.
constexpr std::size_t kReadSlackBytes = 4 * 1024;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The address a proxy in front saw the client connect from: the last entry of its
// X-Forwarded-For (the one it added itself; earlier entries come from the client and prove
// nothing). Empty when there is none that parses.
std::string ForwardedFor(const http::request<http::string_body>& message) {
  auto field = message.find("X-Forwarded-For");
  if (field == message.end()) return {};
  std::string_view value(field->value().data(), field->value().size());
  auto comma = value.rfind(',');
  if (comma != std::string_view::npos) value.remove_prefix(comma + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  boost::system::error_code error;
  auto address = net::ip::make_address(std::string(value), error);
  return error ? std::string() : address.to_string();
}

// Turns the parsed message into the request type the routes expect. The query's and the form
// body's fields end up in the same params, so a handler does not see which of the two a value came
// from.
httplib::Request ToRequest(http::request<http::string_body>&& message, const std::string& remote) {
  httplib::Request request;
  request.method = std::string(message.method_string());
  request.version = message.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
  request.target = std::string(message.target());
  request.remote_addr = remote;
  auto question = request.target.find('?');
  // Split at '?' before decoding, so an encoded question mark stays in the path: "/a%3Fb?page=2"
  // gives the path "/a?b" and page = 2. Without a '?', substr takes the whole target. The false
  // leaves '+' as it is, since it means a space only in form data.
  request.path = httplib::detail::decode_url(request.target.substr(0, question), false);
  if (question != std::string::npos) {
    httplib::detail::parse_query_text(request.target.substr(question + 1), request.params);
  }
  // headers is a multimap, so a field sent twice is kept twice.
  for (const auto& field : message) {
    request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  }
  request.body = std::move(message.body());
  if (StartsWith(request.get_header_value("Content-Type"), "application/x-www-form-urlencoded")) {
    httplib::detail::parse_query_text(request.body, request.params);
  }
  return request;
}

template <class Body>
void CopyHeaders(const httplib::Response& from, http::response<Body>& to) {
  // httplib leaves the status at -1 until a handler sets it; such an answer goes out as 500
  // instead of an invalid status.
  to.result(static_cast<unsigned>(from.status > 0 ? from.status : 500));
  // insert, not set, so a header that occurs several times, such as Set-Cookie, is not reduced to
  // its last value.
  for (const auto& [name, value] : from.headers) to.insert(name, value);
}

}  // namespace

HttpConnection::HttpConnection(net::ip::tcp::socket socket, net::ip::address address,
                               HttpServerState& state, bool plain)
    : executor_(socket.get_executor()),
      tcp_(std::move(socket)),
      state_(state),
      address_(std::move(address)),
      id_(state.accepted.fetch_add(1)),
      connected_(std::chrono::steady_clock::now()),
      // Bounded: whatever the parser has to see whole (the header block, a chunk's size line
      // with its extensions, the trailer) is refused with buffer_overflow past this size.
      buffer_(state.limits.maxHeaderBytes + kReadSlackBytes) {
  plain_ = plain;
  handshaking_ = !plain;
  state_.open.fetch_add(1);
  beast::error_code ignored;
  tcp_->socket().set_option(net::ip::tcp::no_delay(true), ignored);
  remote_ = address_.to_string();
}

HttpConnection::~HttpConnection() {
  if (handshaking_) state_.table.RemoveHandshaking(id_);
  if (!plain_) state_.table.Release(address_);
  if (busy_) state_.busy.fetch_sub(1);
  state_.open.fetch_sub(1);
  state_.closed.fetch_add(1);
}

void HttpConnection::Start() {
  if (plain_) {
    tcp_->expires_at(connected_ + state_.limits.requestDeadline);
    return ReadRequest();
  }
  // Until the client sends its first bytes (its TLS hello) the connection is a socket and a few
  // hundred bytes: the TLS state, some 90 KB with its buffers, is made only then, so the idle
  // connections of a flood cost little.
  tcp_->expires_at(connected_ + state_.limits.requestDeadline);
  tcp_->async_read_some(buffer_.prepare(2048),
                        [self = shared_from_this()](beast::error_code error, std::size_t n) {
                          if (error) return self->Close();
                          self->buffer_.commit(n);
                          self->Handshake();
                        });
}

void HttpConnection::Handshake() {
  stream_.emplace(std::move(*tcp_), state_.tls);
  tcp_.reset();
  // Moved, the stream's deadline must be set again; it stays the one counted from the connect.
  Tcp().expires_at(connected_ + state_.limits.requestDeadline);
  stream_->async_handshake(net::ssl::stream_base::server, buffer_.data(),
                           [self = shared_from_this()](beast::error_code error, std::size_t used) {
                             self->buffer_.consume(used);
                             if (error) return self->Close();
                             self->handshaking_ = false;
                             self->state_.table.RemoveHandshaking(self->id_);
                             self->ReadRequest();
                           });
}

void HttpConnection::ReadRequest() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(state_.limits.maxHeaderBytes));
  parser_->body_limit(state_.limits.maxBodyBytes);
  consumed_ = 0;
  if (first_ || buffer_.size() > 0) {
    first_ = false;
    // The handshake's deadline runs on into the first request: together they have one.
    if (buffer_.size() > 0) Tcp().expires_after(state_.limits.requestDeadline);
    return ReadRest();
  }
  // Waiting for the next request on a kept-alive connection: the idle time-out, then from its
  // first byte on the request deadline.
  Tcp().expires_after(state_.limits.idleTimeout);
  WithStream([this](auto& stream) {
    stream.async_read_some(buffer_.prepare(4096),
                           [self = shared_from_this()](beast::error_code error, std::size_t n) {
                             if (error) return self->Close();
                             self->buffer_.commit(n);
                             self->Tcp().expires_after(self->state_.limits.requestDeadline);
                             self->ReadRest();
                           });
  });
}

void HttpConnection::ReadRest() {
  // Piece by piece rather than async_read whole, to count the request's bytes as they come.
  WithStream([this](auto& stream) {
    http::async_read_some(stream, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, std::size_t n) {
                            self->OnSome(error, n);
                          });
  });
}

void HttpConnection::OnSome(beast::error_code error, std::size_t consumed) {
  consumed_ += consumed;
  if (!error && consumed_ > state_.limits.maxRequestBytes)
    return Refuse(413, "The request is too large.");
  if (!error && !parser_->is_done()) return ReadRest();
  OnRead(error);
}

void HttpConnection::OnRead(beast::error_code error) {
  if (error == http::error::header_limit || error == http::error::buffer_overflow)
    return Refuse(431, "The request headers are too large.");
  if (error == http::error::body_limit) return Refuse(413, "The request body is too large.");
  if (error == http::error::end_of_stream || error == beast::error::timeout ||
      error == net::error::eof || error == net::ssl::error::stream_truncated ||
      error == net::error::operation_aborted || error == net::error::connection_reset) {
    return Close();
  }
  if (error) return Refuse(400, "The request is not well-formed HTTP/1.1.");
  auto& message = parser_->get();
  if (static_cast<std::size_t>(std::distance(message.begin(), message.end())) >
      state_.limits.maxHeaderCount) {
    return Refuse(431, "The request has too many headers.");
  }
  if (message.target().size() > state_.limits.maxUrlBytes)
    return Refuse(414, "The address is too long.");
  keepAlive_ = message.keep_alive();
  std::string remote = remote_;
  if (plain_) {
    if (auto client = ForwardedFor(message); !client.empty()) remote = std::move(client);
  }
  Answer(ToRequest(parser_->release(), remote));
}

// For requests that never reach a handler. The message goes into the JSON unescaped, so it may
// contain no quotes or backslashes. The connection cannot be kept: after a request that was not
// read to its end, nobody knows where the next one begins.
void HttpConnection::Refuse(int status, const char* message) {
  keepAlive_ = false;
  linger_ = true;
  auto reply = std::make_shared<HttpReply>();
  reply->response.status = status;
  reply->response.set_content(fmt::format(R"({{"status":"NG","message":"{}"}})", message),
                              "application/json; charset=utf-8");
  // What was read of a refused request is not kept: the log line names only its status.
  request_ = httplib::Request();
  request_.method = "-";
  request_.path = "-";
  request_.remote_addr = remote_;
  busy_ = true;
  state_.busy.fetch_add(1);
  Send(std::move(reply));
}

void HttpConnection::Answer(httplib::Request request) {
  busy_ = true;
  state_.busy.fetch_add(1);
  request_ = std::move(request);
  // Made on the network thread, the answer is written at once; made on a worker, it is posted
  // back. Posted also from here, it would queue behind every other ready connection of this
  // thread before its first byte left: a wait of one full round of the event loop per request.
  auto make = [self = shared_from_this()](bool onWorker) {
    auto reply = std::make_shared<HttpReply>();
    try {
      self->state_.routes.handle(self->request_, *reply);
    } catch (const std::exception& e) {
      self->state_.routes.log(fmt::format("error: {}", e.what()));
      reply = std::make_shared<HttpReply>();
      reply->response.status = 500;
      reply->response.set_content(R"({"status":"NG","message":"Internal server error."})",
                                  "application/json; charset=utf-8");
    }
    if (!onWorker) return self->Send(reply);
    net::post(self->executor_, [self, reply] { self->Send(reply); });
  };
  if (state_.routes.onWorker && state_.routes.onWorker(request_)) {
    net::post(state_.workers, [make = std::move(make)] { make(true); });
  } else {
    make(false);
  }
}

void HttpConnection::Send(std::shared_ptr<HttpReply> reply) {
  status_ = reply->response.status;
  bytes_ = 0;
  bool head = request_.method == "HEAD";
  Tcp().expires_after(state_.limits.writeTimeout);
  if (reply->chunks && head) {
    // A list written while it is read has no length before it is read: the header says
    // chunked, as the GET's does, and no body follows.
    http::response<http::empty_body> message;
    message.version(11);
    CopyHeaders(reply->response, message);
    message.keep_alive(keepAlive_);
    message.chunked(true);
    std::ostringstream header;
    header << message.base();
    auto whole = std::make_shared<std::string>(header.str());
    writing_ = whole;
    WithStream([&](auto& stream) {
      net::async_write(stream, net::buffer(*whole),
                       [self = shared_from_this()](beast::error_code error, std::size_t) {
                         self->Finish(error);
                       });
    });
    return;
  }
  if (reply->chunks) {
    auto message = std::make_shared<http::response<http::empty_body>>();
    message->version(11);
    CopyHeaders(reply->response, *message);
    message->keep_alive(keepAlive_);
    message->chunked(true);
    auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*message);
    writing_ =
        std::make_shared<std::pair<decltype(message), decltype(serializer)>>(message, serializer);
    WithStream([&](auto& stream) {
      http::async_write_header(
          stream, *serializer,
          [self = shared_from_this(), reply](beast::error_code error, std::size_t) {
            if (error) return self->Finish(error);
            self->NextChunk(reply);
          });
    });
    return;
  }
  if (reply->shared && !head) {
    // Header and body leave in one buffer: written separately, the short header would be a TLS
    // record and a system call of its own on every answer.
    http::response<http::empty_body> message;
    message.version(11);
    CopyHeaders(reply->response, message);
    message.keep_alive(keepAlive_);
    message.content_length(reply->shared->size());
    std::ostringstream header;
    header << message.base();
    auto whole = std::make_shared<std::string>(header.str());
    whole->append(*reply->shared);
    bytes_ = reply->shared->size();
    writing_ = whole;
    Cork(whole->size() > kTlsRecordBytes);
    WithStream([&](auto& stream) {
      net::async_write(stream, net::buffer(*whole),
                       [self = shared_from_this()](beast::error_code error, std::size_t) {
                         self->Cork(false);
                         self->Finish(error);
                       });
    });
    return;
  }
  auto message = std::make_shared<http::response<http::string_body>>();
  message->version(11);
  CopyHeaders(reply->response, *message);
  message->keep_alive(keepAlive_);
  bytes_ = reply->shared ? reply->shared->size() : reply->response.body.size();
  if (head) {
    message->content_length(bytes_);
  } else {
    message->body() = std::move(reply->response.body);
    message->prepare_payload();
  }
  writing_ = message;
  // The header is not written yet: allow for it.
  Cork(bytes_ + 1024 > kTlsRecordBytes);
  WithStream([&](auto& stream) {
    http::async_write(stream, *message,
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        self->Cork(false);
                        self->Finish(error);
                      });
  });
}

void HttpConnection::Cork(bool on) {
  // TLS leaves an answer in records of at most 16 KiB, each written on its own. Corked, the
  // records of one answer leave the socket together when it is uncorked: one packet train and
  // one wake-up of the client instead of one per record. Uncorked at the end of every write, so
  // nothing waits for the kernel's 200 ms cork limit. An answer of one record is not corked: it
  // would only cost two system calls.
  if (on == corked_) return;
  corked_ = on;
  int value = on ? 1 : 0;
  ::setsockopt(Tcp().socket().native_handle(), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

void HttpConnection::NextChunk(std::shared_ptr<HttpReply> reply) {
  // The next piece is made on a worker (it reads the database); its write waits for it.
  net::post(state_.workers, [self = shared_from_this(), reply] {
    auto chunk = std::make_shared<std::string>();
    bool more = false;
    try {
      more = reply->chunks->Next(*chunk);
    } catch (const std::exception& e) {
      self->state_.routes.log(fmt::format("error: {} (answer cut short)", e.what()));
      net::post(self->executor_, [self] {
        self->keepAlive_ = false;
        self->Finish(net::error::operation_aborted);
      });
      return;
    }
    net::post(self->executor_,
              [self, reply, chunk, more] { self->SendChunk(reply, chunk, !more); });
  });
}

void HttpConnection::SendChunk(std::shared_ptr<HttpReply> reply, std::shared_ptr<std::string> chunk,
                               bool last) {
  Tcp().expires_after(state_.limits.writeTimeout);
  if (last) {
    WithStream([this](auto& stream) {
      net::async_write(stream, http::make_chunk_last(),
                       [self = shared_from_this()](beast::error_code error, std::size_t) {
                         self->Finish(error);
                       });
    });
    return;
  }
  bytes_ += chunk->size();
  WithStream([&](auto& stream) {
    net::async_write(
        stream, http::make_chunk(net::buffer(*chunk)),
        [self = shared_from_this(), reply, chunk](beast::error_code error, std::size_t) {
          if (error) return self->Finish(error);
          self->NextChunk(reply);
        });
  });
}

// The end of every answer, good or failed. The log call comes before request_ is cleared, and
// busy_ is reset so the destructor does not count down a second time.
void HttpConnection::Finish(beast::error_code error) {
  writing_.reset();
  if (state_.routes.logAccess) state_.routes.logAccess(request_, status_, bytes_);
  request_ = httplib::Request();
  if (busy_) {
    busy_ = false;
    state_.busy.fetch_sub(1);
  }
  // The order matters: after an error nothing more can be sent, and a refusal has to linger
  // although keepAlive_ is false as well.
  if (error) return Close();
  if (linger_) return Linger(0);
  if (!keepAlive_) return Shutdown();
  ReadRequest();
}

void HttpConnection::Linger(std::size_t discarded) {
  // A refused client may still be sending: closing with its bytes unread would reset the
  // connection and could destroy the refusal before the client reads it. Stop sending, then
  // read and drop what comes for a moment (at most kLingerBytes), then close.
  constexpr std::size_t kLingerBytes = 1 << 20;
  auto& tcp = Tcp();
  if (discarded == 0) {
    beast::error_code ignored;
    tcp.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    tcp.expires_after(std::chrono::seconds(2));
  }
  if (discarded >= kLingerBytes) return Close();
  auto drop = std::make_shared<std::array<char, 16384>>();
  tcp.async_read_some(net::buffer(*drop), [self = shared_from_this(), drop, discarded](
                                              beast::error_code error, std::size_t n) {
    if (error) return self->Close();
    self->Linger(discarded + n);
  });
}

void HttpConnection::Shutdown() {
  if (!stream_) return Close();
  Tcp().expires_after(std::chrono::seconds(1));
  stream_->async_shutdown([self = shared_from_this()](beast::error_code) { self->Close(); });
}

void HttpConnection::Close() {
  beast::error_code ignored;
  Tcp().socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  Tcp().close();
}

}  // namespace Corvel::Server
