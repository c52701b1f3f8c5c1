#pragma once
// nginx in front of in-process test servers, as scripts/cluster puts it in front of server
// processes: with CORVEL_TEST_NGINX naming scripts/cluster-nginx, TestServer runs two servers on
// one database and this proxy on a free port, and hands out the proxy's addresses, so client
// tests drive the cluster's path (TLS at nginx, pictures from nginx, requests balanced over two
// servers) while keeping the test server's clock, log and store. nginx's workers run as the
// test's own user, as the in-process servers do.
#include <filesystem>
#include <string>
#include <vector>

namespace Corvel::Server {

class TestProxy {
 public:
  static bool Wanted();
  // A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
  static int FreePort();

  // Starts nginx on `port` in front of the servers on `backendPorts`; throws when it cannot.
  TestProxy(const std::filesystem::path& dataDir, const std::vector<int>& backendPorts, int port);
  ~TestProxy();
  TestProxy(const TestProxy&) = delete;
  TestProxy& operator=(const TestProxy&) = delete;

 private:
  std::string script_;
  std::filesystem::path state_;
};

}  // namespace Corvel::Server
