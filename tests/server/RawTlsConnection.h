#pragma once
// A TLS connection to a test server that sends bytes exactly as given (half a request, malformed
// requests, too many headers), which an HTTP client library would refuse to send. Trusts only
// the server's CA. Every read waits at most 30 s, so a server that never answers fails the test
// instead of hanging it. `from` is the client's own address (another loopback address, such as
// 127.0.0.2, is another client); `tls` false leaves it a bare TCP connection that never starts
// its handshake.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>

namespace Corvel::Server::Testing {

class RawTlsConnection {
 public:
  RawTlsConnection(int port, const std::filesystem::path& caFile, const char* from = nullptr,
                   bool tls = true) {
    // A server that closes on a refused request must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    context_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context_, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval wait{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (from != nullptr) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    if (!tls) return;
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, fd_);
    SSL_set1_host(ssl_, "127.0.0.1");
    connected_ = SSL_connect(ssl_) == 1;
  }
  ~RawTlsConnection() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
    SSL_CTX_free(context_);
  }
  RawTlsConnection(const RawTlsConnection&) = delete;
  RawTlsConnection& operator=(const RawTlsConnection&) = delete;

  // True once the TLS handshake has completed.
  bool Connected() const { return connected_; }

  // For a bare TCP connection: waits until the server closes it (true) or 30 s pass (false).
  bool ClosedByServer() {
    char byte = 0;
    return ::recv(fd_, &byte, 1, 0) == 0;
  }

  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      int n = SSL_write(ssl_, bytes.data(),
                        static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Everything the server sends until it closes the connection.
  std::string ReadUntilClosed() {
    std::string all;
    char buffer[16384];
    for (;;) {
      int n = SSL_read(ssl_, buffer, sizeof buffer);
      if (n <= 0) break;
      all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
  }

  // The status of the next answer, reading its headers and a Content-Length body; 0 when the
  // connection closed first.
  int ReadStatus() {
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (SSL_read(ssl_, &c, 1) != 1) return 0;
      head.push_back(c);
    }
    auto length = head.find("Content-Length: ");
    std::size_t body = length == std::string::npos ? 0 : std::stoul(head.substr(length + 16));
    std::string ignored(body, '\0');
    std::size_t got = 0;
    while (got < body) {
      int n = SSL_read(ssl_, ignored.data() + got, static_cast<int>(body - got));
      if (n <= 0) return 0;
      got += static_cast<std::size_t>(n);
    }
    return std::stoi(head.substr(9, 3));
  }

 private:
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace Corvel::Server::Testing
