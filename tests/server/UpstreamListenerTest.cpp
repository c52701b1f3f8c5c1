// The plain-HTTP listener for a proxy in front (--upstream-listen): answers like the TLS port,
// takes the client's address from the proxy's X-Forwarded-For and from nowhere else, holds the
// proxy's many connections to no per-address cap, and is refused off loopback unless asked.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// A plain TCP client that sends what it is given and reads until the server closes (bounded by
// a ten-second receive time-out).
std::string SendAndReadUntilClosed(int port, const std::string& bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "(cannot connect)";
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return answer;
}

class UpstreamListenerTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDirectory("corvel-upstream");
    options.dataDir = dir / "data";
    options.database = TestDatabase::AddressFor(options.dataDir);
    options.port = 0;
    options.cards = 4;
    options.upstreamBind = "127.0.0.1";
    options.limits.maxConnectionsPerAddress = 2;
    options.log = [this](std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
  }
  void TearDown() override {
    if (server) {
      server->Stop();
      thread.join();
      server.reset();
    }
    TestDatabase::Forget(options.dataDir);
    std::filesystem::remove_all(dir);
  }
  void Start() {
    server = std::make_unique<CorvelServer>(options);
    server->Bind();
    thread = std::thread([this] { server->Run(); });
    server->WaitUntilRunning();
  }
  std::unique_ptr<httplib::Client> Plain() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", server->UpstreamPort());
    client->set_keep_alive(true);
    client->set_read_timeout(std::chrono::seconds(10));
    return client;
  }
  // The access line of the `n`th request for `path` (from 1), once the server has written it
  // (after its answer); empty when none comes within ten seconds.
  std::string AccessLine(const std::string& path, int n) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(mutex);
        int seen = 0;
        for (const auto& line : lines) {
          if (line.find("\"GET " + path + "\"") != std::string::npos && ++seen == n) return line;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }

  std::filesystem::path dir;
  ServerOptions options;
  mutable std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<CorvelServer> server;
  std::thread thread;
};

TEST_F(UpstreamListenerTest, TheProxysHeaderNamesTheClientOnlyOnThePlainListener) {
  Start();
  ASSERT_GT(server->UpstreamPort(), 0);
  auto plain = Plain();
  struct Case {
    const char* forwardedFor;
    const char* logged;
  };
  // The proxy appends the address it saw: the last entry is the only one it vouches for.
  const Case cases[] = {{"203.0.113.9", "203.0.113.9 "},
                        {"198.51.100.7, 203.0.113.9", "203.0.113.9 "},
                        {"2001:db8::5", "2001:db8::5 "},
                        {"not-an-address", "127.0.0.1 "}};
  int n = 0;
  for (const auto& c : cases) {
    auto answer = plain->Get("/api/master", {{"X-Forwarded-For", c.forwardedFor}});
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["version"], "1.0.0");
    EXPECT_EQ(AccessLine("/api/master", ++n).rfind(c.logged, 0), 0u) << c.forwardedFor;
  }

  httplib::SSLClient tls("127.0.0.1", server->Port());
  tls.set_ca_cert_path(server->CaFile().c_str());
  tls.enable_server_certificate_verification(true);
  auto answer = tls.Get("/api/master", {{"X-Forwarded-For", "203.0.113.9"}});
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(AccessLine("/api/master", ++n).rfind("127.0.0.1 ", 0), 0u)
      << "a client of the TLS port named its own address";
}

TEST_F(UpstreamListenerTest, TheProxyHoldsMoreConnectionsThanOneAddressMay) {
  Start();
  // Four kept-alive connections at once from 127.0.0.1, where two are the cap per address.
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(Plain());
    auto answer = clients.back()->Get("/api/cards");
    ASSERT_TRUE(answer) << "connection " << i << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
  }
  for (auto& client : clients) {
    auto answer = client->Get("/api/master");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
  }
}

TEST_F(UpstreamListenerTest, ThePlainListenerKeepsTheLimitsOfTheTlsPort) {
  options.limits.requestDeadline = std::chrono::milliseconds(300);
  Start();
  const int port = server->UpstreamPort();
  // Half a request: closed at its deadline without an answer.
  EXPECT_EQ(SendAndReadUntilClosed(port, "GET /api/master HTTP/1.1\r\nHost: a\r\n"), "");
  std::string headers;
  for (int i = 0; i < 101; ++i) headers += "X-Extra-" + std::to_string(i) + ": value\r\n";
  EXPECT_EQ(
      SendAndReadUntilClosed(port, "GET /api/master HTTP/1.1\r\n" + headers + "\r\n").substr(0, 12),
      "HTTP/1.1 431");
  EXPECT_EQ(SendAndReadUntilClosed(port, "HELLO THERE\r\n\r\n").substr(0, 12), "HTTP/1.1 400");
  // A request that asks to close is answered, then the connection ends.
  std::string answer = SendAndReadUntilClosed(
      port, "GET /api/master HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200");
  EXPECT_NE(answer.find(R"({"version":"1.0.0"})"), std::string::npos) << answer;
}

struct AddressCase {
  friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  const char* address;
  bool anyAddress;
  const char* refusal;  // part of the message, or null when it starts
};

class UpstreamAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(UpstreamAddressTest, OffLoopbackOnlyWhenAsked) {
  auto dir = MakeTempDirectory("corvel-upstream-address");
  ServerOptions options;
  options.dataDir = dir / "data";
  options.port = 0;
  options.cards = 4;
  options.upstreamBind = GetParam().address;
  options.upstreamAnyAddress = GetParam().anyAddress;
  options.log = [](std::string_view) {};
  std::string failure;
  try {
    CorvelServer server(options);
    server.Bind();
    EXPECT_GT(server.UpstreamPort(), 0);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (GetParam().refusal) {
    EXPECT_NE(failure.find(GetParam().refusal), std::string::npos) << failure;
    EXPECT_FALSE(std::filesystem::exists(options.dataDir)) << "refused after making things";
  } else {
    EXPECT_EQ(failure, "");
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpstreamAddressTest,
    testing::Values(AddressCase{"Loopback", "127.0.0.1", false, nullptr},
                    AddressCase{"AnyAddress", "0.0.0.0", false, "--allow-upstream-network"},
                    AddressCase{"AnyAddressAllowed", "0.0.0.0", true, nullptr},
                    AddressCase{"HostName", "localhost", false, "not an IP address"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace Corvel::Server::Testing
