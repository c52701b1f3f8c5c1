#pragma once
// Starts a reference server inside the calling process for tests: HTTPS on 127.0.0.1 with a free
// port, a data directory of the caller's choice (a temporary one when none is given, removed
// again by Stop), a small catalogue, a virtual clock and a fixed draw seed. Log lines are kept in
// memory for inspection (and not printed). Stop (or the destructor) always stops the server.
// With CORVEL_TEST_CLUSTER set, no server runs in this process: the addresses handed out are
// those of the run's shared scripts/cluster, Store() is a store on its database, the log is its
// servers' and the clock is real (see TestCluster).
//
//   Corvel::Server::TestServer server;
//   server.Start();                      // or Start(dataDir)
//   httplib::SSLClient client("127.0.0.1", server.Port());
//   client.set_ca_cert_path(server.CaFile().c_str());
//   server.SetNow(server.Now() + std::chrono::hours(24));
//   std::string back = server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + t);
//   server.Stop();
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/CorvelServer.h"
#include "server/TestCluster.h"

namespace Corvel::Server {

class TestServer {
 public:
  struct Config {
    int cards = 12;
    std::uint64_t randomSeed = 12345;
    std::string deepLinkScheme = "corvel";
    std::string appVersion = "1.0.0";
    // Tests sign in through the development Google form unless they switch it off.
    bool devGoogleSignIn = true;
    int freeDrawsPerDay = 50;
    HttpServer::Limits limits;
    // Served under /app/ when set (corvel-server --web-app).
    std::filesystem::path webAppDir;
  };

  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Why the servers this run's tests use cannot run on this machine (the shared cluster's
  // PostgreSQL or nginx not installed), or empty; tests skip with it.
  static std::string Unavailable();

  void Start(const std::filesystem::path& dataDir = {});
  void Start(const std::filesystem::path& dataDir, const Config& config);
  void Stop();

  int Port() const;
  std::filesystem::path CaFile() const;
  std::filesystem::path DataDir() const { return dataDir_; }
  std::string ApiBase() const;
  std::string WebHost() const;
  std::string ImageHost() const;
  GameStore& Store();

  std::chrono::system_clock::time_point Now() const;
  void SetNow(std::chrono::system_clock::time_point now);
  std::vector<std::string> LogLines() const;
  // Called at the store's named steps inside transactions (GameStore::Settings::checkpoint); a
  // test throws from it to fail an operation halfway. Also called as a user's holdings list is
  // about to be read ("holdings: listing"), where a Refusal thrown is the answer the client gets.
  // An empty function removes it.
  void SetCheckpoint(std::function<void(std::string_view step)> checkpoint);

  // Does what a phone browser and its user do with a sign-in address the app opened: fetches the
  // page over HTTPS trusting only this server's CA and, when the page offers a form (the guest
  // button), submits it as a press would, with its hidden fields (the CSRF token among them) and
  // the cookies the page set. Returns the href of the finished page's <a id="return"> link, the
  // deep link back into the app. Throws std::runtime_error saying which step failed.
  // `typed` is what the user types into the form's fields (the development Google page's
  // "identity"), by field name; it replaces the value the page gave the field.
  std::string FollowSignInPage(const std::string& url,
                               const std::map<std::string, std::string>& typed = {});
  // The same for any server (or proxy) whose certificate `caFile` vouches for.
  static std::string FollowSignInPageTrusting(const std::filesystem::path& caFile,
                                              const std::string& url,
                                              const std::map<std::string, std::string>& typed = {});

 private:
  void StartOnCluster(const Config& config);

  std::filesystem::path dataDir_;
  bool ownsDataDir_ = false;
  std::unique_ptr<CorvelServer> server_;
  std::thread thread_;
  // On the shared cluster (TestCluster::Wanted) in place of server_.
  std::unique_ptr<TestCluster> cluster_;
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_;
  std::vector<std::string> log_;
  std::function<void(std::string_view)> checkpoint_;
};

}  // namespace Corvel::Server
