#pragma once
// The HTTPS layer: Boost.Beast on Asio, event-driven, so a connection costs no thread while it
// waits for a slow client. A few network threads do TLS and HTTP parsing; routes that touch the
// database run on a small worker pool, never on a network thread.
//
// Limits hold against slow and abusive clients: the TLS handshake and then each request's
// headers and body must arrive within `requestDeadline` (counted from the first byte of the
// request, not per read); an idle keep-alive connection is closed after `idleTimeout`; headers
// are capped in bytes and count, the URL in length and the body in size (431, 414, 413 and the
// connection closed); a chunk's size line with its extensions and the trailer must each fit in
// the read buffer (the header cap plus a little, else 431), and all the bytes of one request in
// `maxRequestBytes` (else 413), so no part of a request is held whole however long; a write that
// does not progress for `writeTimeout` closes the connection; and beyond `maxConnections` open
// connections new ones are closed at once instead of queued, after the oldest connection still in
// its TLS handshake (if any) has been closed to make room; one client address holds at most
// `maxConnectionsPerAddress`. A connection that has sent nothing yet holds no TLS state, and the
// allocator's free memory is given back to the system after many connections have ended (a flood
// leaves no resident memory behind).
//
// Life cycle: Bind, Run on one thread (it starts the others and blocks), Stop from any thread:
// new connections are no longer taken, and Run returns once the requests in progress are
// answered (or after `stopGrace`).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/HttpReply.h"

namespace Corvel::Server {

class HttpServer {
 public:
  struct Limits {
    std::chrono::milliseconds requestDeadline{10000};
    std::chrono::milliseconds idleTimeout{5000};
    std::chrono::milliseconds writeTimeout{30000};
    std::chrono::milliseconds stopGrace{5000};
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxHeaderCount = 100;
    std::size_t maxUrlBytes = 8192;
    std::size_t maxBodyBytes = 64 * 1024;
    // Every byte of one request as sent (headers, body and chunk framing: sizes, extensions,
    // trailers): a chunked body of tiny chunks with long extensions passes the body cap alone.
    std::size_t maxRequestBytes = 256 * 1024;
    std::size_t maxConnections = 4096;
    // Open connections one client address may hold; past it its new ones are closed at once.
    std::size_t maxConnectionsPerAddress = 256;
    int networkThreads = 2;
    int workerThreads = 4;
  };

  struct Routes {
    std::function<void(const httplib::Request&, HttpReply&)> handle;
    // True when the answer reads or writes the database: it is then made on the worker pool.
    std::function<bool(const httplib::Request&)> onWorker;
    // One call per answered request (the access log), and one per diagnostic.
    std::function<void(const httplib::Request&, int status, std::size_t bytes)> logAccess;
    std::function<void(std::string_view)> log;
  };

  HttpServer(const std::filesystem::path& certificate, const std::filesystem::path& key,
             Limits limits, Routes routes);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on address:port (port 0 picks a free one) and returns the port. Throws when it
  // cannot.
  int Bind(const std::string& address, int port);
  // Also listens on address:port for plain HTTP, without TLS, and returns the port: for a proxy
  // in front that terminates TLS itself (nginx on the same machine or a private network). Its
  // connections are not counted per address (they are all the proxy's), and a request's client
  // address is the last entry of its X-Forwarded-For. Whoever can reach this port can claim any
  // client address: bind it where only the proxy can (the caller checks). Call before Run.
  int BindPlain(const std::string& address, int port);
  // Throws when address:port cannot be bound right now (taken, or not this machine's), without
  // keeping it: checked before a first start does work that a later failure would waste.
  static void CheckCanBind(const std::string& address, int port);
  void Run();
  bool IsRunning() const { return running_.load(); }
  void Stop();

  // For tests and figures: connections open right now.
  int OpenConnections() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::atomic<bool> running_{false};
};

}  // namespace Corvel::Server
