#pragma once
// An HTTPS server on 127.0.0.1 for tests: cpp-httplib's SSLServer on a free port in a background
// thread, with a fresh self-signed certificate whose PEM file CaFile() names. Add routes through
// Routes() before Start(). Every request that arrives is recorded as it was received (method,
// raw request target, version, headers, body, the client's port) before it is routed.
//
// Handlers that must hold a response back (to show a stall, progress or a cancellation) call
// Hold(), which waits until the test calls Release() or the server stops. Stop() (also run by the
// destructor) releases every hold first, so a test never hangs on its own server.
//
// Hazards: handlers run on server threads; touch test state only through thread-safe means.
// Destroy HTTP clients before the server, or idle keep-alive connections delay the stop by the
// keep-alive time-out.
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/net/TestCertificate.h"

namespace NetTest {

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query exactly as sent on the request line
  std::string version;
  std::multimap<std::string, std::string> headers;  // cpp-httplib compares names case-insensitively
  std::string body;
  int remotePort = -1;

  std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
  }
  bool HasHeader(const std::string& name) const {
    for (const auto& entry : headers) {
      if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return true;
    }
    return false;
  }
};

class TestHttpsServer {
 public:
  explicit TestHttpsServer(std::vector<std::string> dnsNames = {"localhost"},
                           std::vector<std::string> ipAddresses = {"127.0.0.1"})
      : certificate_(dnsNames, ipAddresses),
        server_(certificate_.Certificate(), certificate_.Key()) {
    // A client that goes away mid-response must show up as a failed write, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-https-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    directory_ = pattern;
    caFile_ = (directory_ / "ca.pem").string();
    certificate_.WriteCertificate(caFile_);
    if (!server_.is_valid()) throw std::runtime_error("cpp-httplib refused the test certificate");
    // Long enough that only a real close by the client ends a blocked write.
    server_.set_write_timeout(60, 0);
    // Without it a small response waits ~40 ms for a delayed ACK (Nagle), which is not the
    // client's doing and would hide what it costs.
    server_.set_tcp_nodelay(true);
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      ReceivedRequest seen{req.method,  req.target,
                           req.version, {req.headers.begin(), req.headers.end()},
                           req.body,    req.remote_port};
      std::lock_guard lock(mutex_);
      received_.push_back(std::move(seen));
      changed_.notify_all();
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // The body is read only after the pre-routing hook, so it is added once the handler ran.
    server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
        if (it->remotePort == req.remote_port && it->target == req.target) {
          it->body = req.body;
          break;
        }
      }
    });
  }

  ~TestHttpsServer() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  httplib::Server& Routes() { return server_; }

  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
    thread_ = std::thread([this] {
      server_.listen_after_bind();
      listenEnded_ = true;
    });
    // stop() is ignored until the accept loop runs, so a quick test could otherwise never stop.
    while (!server_.is_running() && !listenEnded_) std::this_thread::yield();
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  int Port() const { return port_; }
  std::string Url(const std::string& pathAndQuery) const {
    return "https://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }
  const std::string& CaFile() const { return caFile_; }
  const std::filesystem::path& Directory() const { return directory_; }

  std::vector<ReceivedRequest> Received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // Blocks a handler until Release() or Stop(); true when released, false when stopping.
  bool Hold() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return releases_ > 0 || stopping_; });
    if (releases_ == 0) return false;
    --releases_;
    return true;
  }
  // Waits `duration` in a handler, or less when the server stops; false when stopping. For a
  // server that trickles its answer at a pace of its own.
  bool Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, duration, [this] { return stopping_; });
  }
  // Lets one Hold() go on (now or when it is reached).
  void Release() {
    std::lock_guard lock(mutex_);
    ++releases_;
    changed_.notify_all();
  }

 private:
  TestCertificate certificate_;
  httplib::SSLServer server_;
  std::filesystem::path directory_;
  std::string caFile_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReceivedRequest> received_;
  int releases_ = 0;
  bool stopping_ = false;
};

}  // namespace NetTest
