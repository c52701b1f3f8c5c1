#include "server/HttpServer.h"

#include <fmt/format.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <thread>
#include <vector>

#include "server/HttpConnection.h"
#include "server/HttpServerState.h"

namespace Corvel::Server {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

class HttpServer::Impl {
 public:
  Impl(Limits limits, Routes routes) : state(limits, std::move(routes)) {}

  void Accept() {
    acceptor.async_accept(
        net::make_strand(io), [this](boost::system::error_code error, tcp::socket socket) {
          if (!acceptor.is_open()) return;
          if (error) {
            // Out of descriptors, most likely: wait a moment instead of spinning on the error.
            state.routes.log(fmt::format("accept failed: {}; retrying", error.message()));
            pause.expires_after(std::chrono::milliseconds(50));
            pause.async_wait([this](boost::system::error_code) { Accept(); });
            return;
          }
          if (static_cast<std::size_t>(state.open.load()) >= state.limits.maxConnections) {
            // Refused at once: a client that waits in a queue for ever is worse off than one that
            // can try again.
            boost::system::error_code ignored;
            socket.close(ignored);
          } else {
            std::make_shared<HttpConnection>(std::move(socket), state)->Start();
          }
          Accept();
        });
  }

  void WaitForIdleThenStop(std::chrono::steady_clock::time_point until) {
    if (state.busy.load() == 0 || std::chrono::steady_clock::now() >= until) {
      io.stop();
      return;
    }
    pause.expires_after(std::chrono::milliseconds(10));
    pause.async_wait([this, until](boost::system::error_code) { WaitForIdleThenStop(until); });
  }

  // Declared first so that it outlives the connections the io_context still holds at the end.
  HttpServerState state;
  net::io_context io;
  tcp::acceptor acceptor{net::make_strand(io)};
  net::steady_timer pause{acceptor.get_executor()};
};

HttpServer::HttpServer(const std::filesystem::path& certificate, const std::filesystem::path& key,
                       Limits limits, Routes routes)
    : impl_(std::make_unique<Impl>(limits, std::move(routes))) {
  auto& tls = impl_->state.tls;
  tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                  net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                  net::ssl::context::no_tlsv1_1 | net::ssl::context::no_compression);
  tls.use_certificate_chain_file(certificate.string());
  tls.use_private_key_file(key.string(), net::ssl::context::pem);
}

HttpServer::~HttpServer() {
  Stop();
  impl_->state.workers.join();
}

int HttpServer::Bind(const std::string& address, int port) {
  auto& acceptor = impl_->acceptor;
  tcp::endpoint endpoint(net::ip::make_address(address), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol());
  acceptor.set_option(net::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(net::socket_base::max_listen_connections);
  return acceptor.local_endpoint().port();
}

void HttpServer::Run() {
  impl_->Accept();
  running_.store(true);
  std::vector<std::thread> threads;
  for (int i = 1; i < impl_->state.limits.networkThreads; ++i)
    threads.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (auto& thread : threads) thread.join();
  // Answers still being made finish before Run returns; they find the connections closed.
  impl_->state.workers.join();
  running_.store(false);
}

void HttpServer::Stop() {
  auto until = std::chrono::steady_clock::now() + impl_->state.limits.stopGrace;
  net::post(impl_->acceptor.get_executor(), [impl = impl_.get(), until] {
    boost::system::error_code ignored;
    impl->acceptor.close(ignored);
    impl->pause.cancel();
    impl->WaitForIdleThenStop(until);
  });
}

int HttpServer::OpenConnections() const {
  return impl_->state.open.load();
}

}  // namespace Corvel::Server
