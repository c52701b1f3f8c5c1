#pragma once
// What every connection of one HttpServer shares: the limits, the routes, the TLS context, the
// worker pool and the counters. Owned by the server, which outlives its connections.
#include <atomic>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "server/ConnectionTable.h"
#include "server/HttpServer.h"

namespace Corvel::Server {

struct HttpServerState {
  HttpServerState(HttpServer::Limits limits, HttpServer::Routes routes)
      : limits(limits),
        routes(std::move(routes)),
        workers(static_cast<std::size_t>(std::max(1, limits.workerThreads))),
        table(limits.maxConnectionsPerAddress) {}

  HttpServer::Limits limits;
  HttpServer::Routes routes;
  boost::asio::ssl::context tls{boost::asio::ssl::context::tls_server};
  boost::asio::thread_pool workers;
  std::atomic<int> open{0};  // connections
  std::atomic<int> busy{0};  // requests read and not yet answered
  ConnectionTable table;
  std::atomic<std::uint64_t> accepted{0};  // numbers the connections in their order of arrival
  std::atomic<int> closed{0};              // connections ended since the memory was last trimmed
};

}  // namespace Corvel::Server
