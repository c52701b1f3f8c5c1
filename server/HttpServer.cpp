#include "server/HttpServer.h"

#include <fmt/format.h>
#include <malloc.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "server/HttpConnection.h"
#include "server/HttpServerState.h"
#include "server/ThreadPlacement.h"

namespace Corvel::Server {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

// One io_context per network thread, each run by its thread alone: a connection lives on one of
// them (handed out in turn), so its handlers never run concurrently and need no strand, and the
// threads share no scheduler lock.
class HttpServer::Impl {
 public:
  Impl(Limits limits, Routes routes) : state(limits, std::move(routes)) {
    for (int i = 0; i < std::max(1, limits.networkThreads); ++i) {
      contexts.push_back(std::make_unique<net::io_context>(1));
      guards.emplace_back(contexts.back()->get_executor());
    }
    acceptor.emplace(*contexts[0]);
    plainAcceptor.emplace(*contexts[0]);
    pause.emplace(*contexts[0]);
    plainPause.emplace(*contexts[0]);
    trim.emplace(*contexts[0]);
  }

  void TrimAfterFloods() {
    // The allocator keeps what thousands of ended connections freed, spread over its arenas,
    // and would hold it for ever: hand it back once that many have gone. Checked once a second,
    // so a steady stream of short connections costs at most one trim a second.
    constexpr int kClosedBeforeTrim = 512;
    trim->expires_after(std::chrono::seconds(1));
    trim->async_wait([this](boost::system::error_code error) {
      if (error) return;
      if (state.closed.load() >= kClosedBeforeTrim) {
        state.closed.store(0);
        ::malloc_trim(0);
      }
      TrimAfterFloods();
    });
  }

  // Closes the new socket unless its address and the table have room for it; a full table is
  // given room by closing the oldest connection still in its TLS handshake.
  // A plain listener's connections all come from the proxy in front: they are not counted per
  // address (the proxy holds its clients to their share).
  bool Admit(tcp::socket& socket, boost::asio::ip::address& address, bool plain) {
    boost::system::error_code error;
    auto endpoint = socket.remote_endpoint(error);
    if (!error) address = endpoint.address();
    bool admitted = !error && (plain || state.table.Admit(address));
    if (admitted && static_cast<std::size_t>(state.open.load()) >= state.limits.maxConnections) {
      auto oldest = state.table.TakeOldestHandshaking();
      if (oldest) {
        net::post(oldest->Executor(), [oldest] { oldest->Evict(); });
      } else {
        if (!plain) state.table.Release(address);
        admitted = false;
      }
    }
    // Refused at once: a client that waits in a queue for ever is worse off than one that can
    // try again.
    if (!admitted) socket.close(error);
    return admitted;
  }

  void Accept(bool plain) {
    auto& context = *contexts[next++ % contexts.size()];
    auto& from = plain ? *plainAcceptor : *acceptor;
    from.async_accept(
        context, [this, plain, &from](boost::system::error_code error, tcp::socket socket) {
          if (!from.is_open()) return;
          if (error) {
            // Out of descriptors, most likely: wait a moment instead of spinning on the error.
            state.routes.log(fmt::format("accept failed: {}; retrying", error.message()));
            auto& timer = plain ? *plainPause : *pause;
            timer.expires_after(std::chrono::milliseconds(50));
            timer.async_wait([this, plain](boost::system::error_code) { Accept(plain); });
            return;
          }
          boost::asio::ip::address address;
          if (Admit(socket, address, plain)) {
            auto connection =
                std::make_shared<HttpConnection>(std::move(socket), address, state, plain);
            // Listed before the next accept, so a full table can always find it.
            if (!plain) state.table.AddHandshaking(connection->Id(), connection);
            // Started on its own thread, which does its handshake.
            net::post(connection->Executor(), [connection] { connection->Start(); });
          }
          Accept(plain);
        });
  }

  void WaitForIdleThenStop(std::chrono::steady_clock::time_point until) {
    if (state.busy.load() == 0 || std::chrono::steady_clock::now() >= until) {
      guards.clear();
      for (auto& context : contexts) context->stop();
      return;
    }
    pause->expires_after(std::chrono::milliseconds(10));
    pause->async_wait([this, until](boost::system::error_code) { WaitForIdleThenStop(until); });
  }

  // Declared first so that it outlives the connections the io_contexts still hold at the end.
  HttpServerState state;
  std::vector<std::unique_ptr<net::io_context>> contexts;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
  std::optional<tcp::acceptor> acceptor;
  std::optional<tcp::acceptor> plainAcceptor;  // open only after BindPlain
  std::optional<net::steady_timer> pause;
  std::optional<net::steady_timer> plainPause;
  std::optional<net::steady_timer> trim;
  std::size_t next = 0;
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

namespace {

int Listen(tcp::acceptor& acceptor, const std::string& address, int port) {
  tcp::endpoint endpoint(net::ip::make_address(address), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol());
  acceptor.set_option(net::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(net::socket_base::max_listen_connections);
  return acceptor.local_endpoint().port();
}

}  // namespace

int HttpServer::Bind(const std::string& address, int port) {
  return Listen(*impl_->acceptor, address, port);
}

int HttpServer::BindPlain(const std::string& address, int port) {
  return Listen(*impl_->plainAcceptor, address, port);
}

void HttpServer::CheckCanBind(const std::string& address, int port) {
  net::io_context context;
  tcp::acceptor acceptor(context);
  tcp::endpoint endpoint(net::ip::make_address(address), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol());
  acceptor.set_option(net::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
}

void HttpServer::Run() {
  impl_->Accept(false);
  if (impl_->plainAcceptor->is_open()) impl_->Accept(true);
  impl_->TrimAfterFloods();
  running_.store(true);
  std::vector<std::thread> threads;
  const ThreadPlacement placement = ThreadPlacement::OfThisProcess();
  for (std::size_t i = 1; i < impl_->contexts.size(); ++i) {
    threads.emplace_back([this, i, &placement] {
      placement.SettleCallingThread(i);
      impl_->contexts[i]->run();
    });
  }
  if (impl_->contexts.size() > 1) placement.SettleCallingThread(0);
  impl_->contexts[0]->run();
  for (auto& thread : threads) thread.join();
  // Answers still being made finish before Run returns; they find the connections closed.
  impl_->state.workers.join();
  running_.store(false);
}

void HttpServer::Stop() {
  auto until = std::chrono::steady_clock::now() + impl_->state.limits.stopGrace;
  net::post(*impl_->contexts[0], [impl = impl_.get(), until] {
    boost::system::error_code ignored;
    impl->acceptor->close(ignored);
    impl->plainAcceptor->close(ignored);
    impl->pause->cancel();
    impl->plainPause->cancel();
    impl->trim->cancel();
    impl->WaitForIdleThenStop(until);
  });
}

int HttpServer::OpenConnections() const {
  return impl_->state.open.load();
}

}  // namespace Corvel::Server
