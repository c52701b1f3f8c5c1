// The service as several server processes on one PostgreSQL database behind nginx
// (scripts/cluster): races between processes keep the store's rules, any process accepts what
// another one showed, and a process killed under load loses nothing that was answered OK.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "server/Database.h"
#include "server/GameStore.h"
#include "server/TestServer.h"
#include "tests/support/ClusterProcess.h"

namespace Corvel::Testing {
namespace {

using nlohmann::json;

// Status stays -1 and the body stays null when the request got no response. A caller should check
// the status before it reads fields from the body.
struct Answer {
  int status = -1;  // -1: no answer at all
  json body;
};

// Each test gets a fresh cluster of four server processes on one database. Tests send requests
// through nginx or straight to one process, then compare the answers with what Sql reads from the
// database itself.
class ClusterTest : public testing::Test {
 protected:
  static constexpr int kProcesses = 4;

  // When a cluster cannot run, GTEST_SKIP returns before the cluster is made. The test body is
  // then not run, and TearDown resets a pointer that is still null.
  void SetUp() override {
    if (auto missing = ClusterProcess::Missing(); !missing.empty())
      GTEST_SKIP() << "cannot run a cluster here: " << missing;
    cluster = std::make_unique<ClusterProcess>(
        ClusterProcess::Options{kProcesses, {"--cards", "12", "--network-threads", "2"}});
  }
  void TearDown() override { cluster.reset(); }

  // A client of nginx (port 0) or of one server process directly.
  std::unique_ptr<httplib::SSLClient> Client(int port = 0) const {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port ? port : cluster->Port());
    // The server's certificate is checked against the cluster's own authority. A failed check
    // gives no response, which Get reports as status -1.
    client->set_ca_cert_path(cluster->CaFile().c_str());
    client->enable_server_certificate_verification(true);
    // The target is sent exactly as written, so a caller must pass text that needs no escaping,
    // such as the hex tokens and ids used here.
    client->set_url_encode(false);
    client->set_connection_timeout(std::chrono::seconds(10));
    client->set_read_timeout(std::chrono::seconds(30));
    return client;
  }
  // Indices wrap around the processes: with four of them, thread 5 gets process 1. So 32 threads
  // put 8 on each process, and 50 threads put 13, 13, 12 and 12.
  int BackendPort(std::size_t i) const { return cluster->Backends()[i % kProcesses].port; }

  static Answer Get(httplib::SSLClient& client, const std::string& target) {
    Answer answer;
    auto result = client.Get(target.c_str());
    if (!result) return answer;
    answer.status = result->status;
    // With exceptions turned off, a body that is not JSON becomes a discarded value. A throw here
    // would end the whole test program when Get runs on a worker thread.
    answer.body = json::parse(result->body, nullptr, false);
    return answer;
  }
  Answer Get(const std::string& target, int port = 0) const { return Get(*Client(port), target); }

  // Signs in a new guest under a random token of 32 hex digits and returns the token that names
  // this user in later requests. The generator is shared by all calls, and the lock is there
  // because it cannot be used from two threads at once.
  std::string Guest() const {
    static std::mt19937_64 random(std::random_device{}());
    static std::mutex mutex;
    std::string token;
    {
      std::lock_guard lock(mutex);
      for (int i = 0; i < 32; ++i) token.push_back("0123456789abcdef"[random() % 16]);
    }
    // The form comes from one process and is posted, through nginx, to the next one.
    EXPECT_EQ(Server::TestServer::FollowSignInPageTrusting(
                  cluster->CaFile(), cluster->WebHost() + "auth/guest?access_token=" + token),
              "corvel://guest_authorized");
    return token;
  }
  std::int64_t Coins(const std::string& token) const {
    return Get("/api/user?access_token=" + token).body["data"]["coin"].get<std::int64_t>();
  }
  // Opens its own connection and returns the first column of the first row, or -1 when there is no
  // row. The value comes from the database and not from a server process.
  std::int64_t Sql(const std::string& query) const {
    auto db = Server::Database::Open(cluster->Database());
    auto row = db->Prepare(query);
    return row.Step() ? row.Int(0) : -1;
  }

  // Starts `count` threads, each with its own connection already open to the port `portOf(i)`
  // gives, and lets them send `target(i)` together. Returns the answers by thread.
  std::vector<Answer> Together(int count, const std::function<int(int)>& portOf,
                               const std::function<std::string(int)>& target) const {
    std::atomic<int> ready{0};
    std::vector<Answer> answers(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&, i] {
        auto client = Client(portOf(i));
        // This request ends before the thread counts itself ready, so the time it takes falls
        // outside the race. Its result is ignored: a failure must not keep the thread from the
        // count, or the others would wait forever.
        client->Get("/api/master");
        ready.fetch_add(1);
        while (ready.load() < count) std::this_thread::yield();
        // The vector has its full size before the threads start and each thread writes its own
        // slot, so no lock is needed. Joining the threads makes the slots readable here.
        answers[static_cast<std::size_t>(i)] = Get(*client, target(i));
      });
    }
    for (auto& thread : threads) thread.join();
    return answers;
  }

  std::unique_ptr<ClusterProcess> cluster;
};

TEST_F(ClusterTest, ThirtyTwoBuyersOnFourProcessesOneWinsAndCoinsAreKept) {
  std::string seller = Guest();
  auto drawn = Get("/api/gacha?access_token=" + seller + "&series_id=coin&count=1");
  ASSERT_EQ(drawn.status, 200) << drawn.body.dump();
  std::string holding = drawn.body["data"][0]["id"];
  auto listed = Get("/api/user/create/market?access_token=" + seller +
                    "&holding_card_id=" + holding + "&price=50");
  ASSERT_EQ(listed.status, 200) << listed.body.dump();
  std::string market = listed.body["data"]["id"];
  std::vector<std::string> buyers;
  for (int i = 0; i < 32; ++i) buyers.push_back(Guest());
  // Taken after the seller's draw and after all buyers exist, so the sale is the one thing left
  // that could change the sum.
  auto total = Sql("SELECT SUM(coin) FROM users");

  // The buyers go straight to the processes, eight to each, so a lock inside one process could not
  // settle the race.
  auto answers = Together(
      32, [this](int i) { return BackendPort(static_cast<std::size_t>(i)); },
      [&](int i) {
        return "/api/user/buy/market/" + market + "?access_token=" + buyers[static_cast<std::size_t>(i)];
      });
  int won = 0;
  int sold = 0;
  for (const auto& answer : answers) {
    won += answer.status == 200;
    sold += answer.status == 409;
  }
  // One and 31 add up to the 32 requests, so no buyer got an error of another kind or no answer.
  EXPECT_EQ(won, 1);
  EXPECT_EQ(sold, 31);
  EXPECT_EQ(Sql("SELECT SUM(coin) FROM users"), total);
  // The seller paid 10 for the draw and received the price of 50 once, which is 40 above the
  // start. A second payment would show as 90.
  EXPECT_EQ(Coins(seller), Server::GameStore::kStartingCoins - 10 + 50);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM markets WHERE is_sold = 1"), 1);
}

TEST_F(ClusterTest, FiftyLoginBonusesAcrossProcessesGrantOne) {
  std::string token = Guest();
  auto coins = Coins(token);
  auto answers = Together(
      50, [this](int i) { return BackendPort(static_cast<std::size_t>(i)); },
      [&](int) { return "/api/request/login_bonus?access_token=" + token; });
  int granted = 0;
  for (const auto& answer : answers) {
    // A bonus that was already taken is still answered with 200. The refusal is in the result
    // field, so that field is what gets counted.
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    granted += answer.body["result"] == true;
  }
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(Coins(token), coins + Server::GameStore::kLoginBonusCoins);
}

// Under a steady load through nginx, one server process is killed. Every read still gets its
// answer (nginx sends it to the next process); every draw answered OK is in the database; and
// the coins add up: each account's coins at the start, less 10 for each card drawn from the
// coin series.
TEST_F(ClusterTest, KillNineOfOneProcessUnderLoadLosesNothing) {
  constexpr int kUsers = 8;
  std::vector<std::string> users;
  for (int i = 0; i < kUsers; ++i) users.push_back(Guest());
  constexpr std::int64_t kCoins = 100000;  // enough to keep drawing until the end
  // The amount here and kCoins must stay equal, because the final sum is worked out from kCoins.
  // It is set before any thread starts drawing.
  Server::Database::Open(cluster->Database())
      ->Execute("UPDATE users SET coin = 100000");

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> readErrors{0};
  std::atomic<int> writes{0};
  std::mutex mutex;
  // The mutex guards this map and readFailures while the threads run.
  std::map<std::string, std::string> drawnBy;  // holding id -> token, for every draw answered OK
  std::vector<std::string> readFailures;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      auto client = Client();
      const char* targets[] = {"/api/cards", "/api/markets?page=1", "/api/timeline",
                               "/api/master"};
      for (int n = 0; !stop.load(); ++n) {
        std::string target = targets[(n + t) % 4];
        // The master entry only marks the turn for reading a user. Reader 0 reaches it at n = 3
        // and 7 and so reads users 3 and 7; readers 1 to 3 reach the other six.
        if (target == "/api/master") target = "/api/user?access_token=" + users[n % kUsers];
        auto answer = Get(*client, target);
        reads.fetch_add(1);
        if (answer.status != 200) {
          readErrors.fetch_add(1);
          std::lock_guard lock(mutex);
          readFailures.push_back(target + " -> " + std::to_string(answer.status));
          client = Client();
        }
      }
    });
  }
  for (int u = 0; u < kUsers; ++u) {
    threads.emplace_back([&, u] {
      auto client = Client();
      const std::string& token = users[static_cast<std::size_t>(u)];
      while (!stop.load()) {
        auto answer = Get(*client, "/api/gacha?access_token=" + token + "&series_id=coin&count=1");
        // Counts draws sent, whether or not they succeeded, so the waits below go on when some
        // draws fail after the kill.
        writes.fetch_add(1);
        if (answer.status == 200) {
          std::lock_guard lock(mutex);
          for (const auto& holding : answer.body["data"]) drawnBy[holding["id"]] = token;
        } else {
          client = Client();  // the process it reached died; the client would try again
        }
      }
    });
  }

  auto deadline = [](int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  };
  auto until = deadline(20000);
  // The kill waits for 20 draws so that it lands under load. The time limit keeps a stalled
  // cluster from hanging the test.
  while (writes.load() < 20 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(::kill(cluster->Backends()[1].pid, SIGKILL), 0);
  // Read after the kill, so the growth asked for below shows that the remaining processes go on
  // answering.
  int readsAtKill = reads.load();
  int writesAtKill = writes.load();
  until = deadline(20000);
  while ((reads.load() < readsAtKill + 400 || writes.load() < writesAtKill + 100) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  // After the joins no thread touches the map or the failure list, so they are read below without
  // the lock.
  for (auto& thread : threads) thread.join();

  RecordProperty("reads", reads.load());
  RecordProperty("reads_after_kill", reads.load() - readsAtKill);
  RecordProperty("draws_sent", writes.load());
  RecordProperty("draws_ok", static_cast<int>(drawnBy.size()));
  EXPECT_GE(reads.load(), readsAtKill + 400);
  EXPECT_GE(writes.load(), writesAtKill + 100);
  EXPECT_EQ(readErrors.load(), 0) << (readFailures.empty() ? "" : readFailures.front());
  // With no successful draw, the loop below would check nothing and still pass.
  ASSERT_FALSE(drawnBy.empty());
  auto db = Server::Database::Open(cluster->Database());
  for (const auto& [holding, token] : drawnBy) {
    auto row = db->Prepare(
        "SELECT COUNT(*) FROM holdings h JOIN users u ON u.id = h.user_id WHERE h.id = ?1");
    row.Bind(1, static_cast<std::int64_t>(std::stoll(holding)));
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Int(0), 1) << "holding " << holding << " was answered OK but is not stored";
  }
  // Holdings are counted in the database and not from the answers, because a draw may be stored
  // although its answer was lost in the kill. With 8 users and 300 holdings the sum must be 800000
  // - 3000 = 797000.
  EXPECT_EQ(Sql("SELECT SUM(coin) FROM users"),
            Sql("SELECT COUNT(*) FROM users") * kCoins - 10 * Sql("SELECT COUNT(*) FROM holdings"));
}

}  // namespace
}  // namespace Corvel::Testing
