// Two servers on one database (one data directory; on PostgreSQL one database) stand for two
// processes of a cluster: what one of them showed or did, the other one honours, and a paid
// pack's store transaction is drawn once whichever of them its retries reach.
#include <atomic>
#include <thread>

#include "ServerFixture.h"
#include "StoreReceipts.h"
#include "server/Refusal.h"

namespace Corvel::Server::Testing {
namespace {

class SharedStateTest : public ServerFixture {
 protected:
  void SetUp() override {
    SkipWithoutDatabase();
    dir = MakeTempDirectory("corvel-shared");
    server.Start(dir);
    other.Start(dir);
  }
  void TearDown() override {
    other.Stop();
    server.Stop();
    std::filesystem::remove_all(dir);
  }

  std::int64_t HoldingCount(const std::string& token) {
    return static_cast<std::int64_t>(
        Api("user/" + Me(token)["id"].get<std::string>() + "/holding_cards").body["data"].size());
  }

  std::filesystem::path dir;
  TestServer other;
};

TEST_F(SharedStateTest, AFormShownByOneServerIsAcceptedByTheOther) {
  std::string token = NewToken();
  auto page = OpenForm("/auth/guest?access_token=" + token);
  ASSERT_FALSE(page.csrf.empty()) << page.text;
  httplib::SSLClient client("127.0.0.1", other.Port());
  client.set_ca_cert_path(other.CaFile().c_str());
  client.enable_server_certificate_verification(true);
  auto done = client.Post("/auth/guest", {{"Cookie", page.cookie}},
                          httplib::Params{{"access_token", token}, {"csrf", page.csrf}});
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, 200) << done->body;
  EXPECT_NE(done->body.find("guest_authorized"), std::string::npos) << done->body;
  EXPECT_TRUE(other.Store().IsLogin(token));
}

TEST_F(SharedStateTest, APaidDrawIsMadeOnceWhicheverServerItsRetriesReach) {
  std::string token = SignInGuest();
  auto coins = Coins(token);
  auto first = server.Store().Draw(token, "coin", "10", "store-transaction-1");
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(Coins(token), coins - 100);

  // The retries, some at the same moment, on both servers.
  std::vector<nlohmann::json> answers(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([&, i] {
      auto& store = (i % 2 == 0 ? other : server).Store();
      answers[i] = store.Draw(token, "coin", "10", "store-transaction-1");
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, first);
  EXPECT_EQ(Coins(token), coins - 100);
  EXPECT_EQ(HoldingCount(token), 10);

  // A new transaction is a new draw.
  EXPECT_NE(other.Store().Draw(token, "coin", "1", "store-transaction-2"), first);
  EXPECT_EQ(Coins(token), coins - 110);
}

TEST_F(SharedStateTest, ConcurrentFirstDrawsOfOneTransactionDrawOnce) {
  std::string token = SignInGuest();
  auto coins = Coins(token);
  std::vector<nlohmann::json> answers(8);
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < static_cast<int>(answers.size())) std::this_thread::yield();
      answers[i] = (i % 2 == 0 ? other : server).Store().Draw(token, "coin", "1", "race");
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, answers[0]);
  EXPECT_EQ(Coins(token), coins - 10);
  EXPECT_EQ(HoldingCount(token), 1);
}

TEST_F(SharedStateTest, AnotherAccountsTransactionIdIsRefusedAndChangesNothing) {
  std::string owner = SignInGuest();
  std::string thief = SignInGuest();
  server.Store().Draw(owner, "coin", "1", "store-transaction-9");
  auto coins = Coins(thief);
  try {
    other.Store().Draw(thief, "coin", "1", "store-transaction-9");
    ADD_FAILURE() << "a draw of another account's transaction was made";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.HttpStatus(), 409);
  }
  EXPECT_EQ(Coins(thief), coins);
  EXPECT_EQ(HoldingCount(thief), 0);
}

TEST_F(SharedStateTest, ARepeatedFreeDrawDoesNotCountAgainstTheDailyLimit) {
  std::string token = SignInGuest();
  for (int i = 0; i < 3; ++i) server.Store().Draw(token, "rare", "1", "free-pack");
  // The limit is 50 a day: 49 more ordinary draws still go through.
  for (int i = 0; i < 49; ++i) Draw(token, "rare", 1);
  const std::string tx = NewTransactionId();
  ExpectRefused(Api("gacha?access_token=" + token + "&series_id=rare&count=1" +
                    PaidQuery(tx, Receipt(tx, RarePack(1), SandboxStoreKey().get()))),
                429);
  EXPECT_EQ(HoldingCount(token), 50);
}

// Rules that read a count and then write it (the one free first draw, the daily limit of the
// free series) hold when the requests race on both servers at once.
TEST_F(SharedStateTest, RacingDrawsKeepTheOnceOnlyAndDailyRules) {
  struct Case {
    const char* series;
    int count;
    int drawnBefore;  // ordinary draws of the series made first
    int expectedWins;
  };
  for (const Case& c : {Case{"tutorial", 7, 0, 1}, Case{"rare", 1, 49, 1}}) {
    SCOPED_TRACE(c.series);
    std::string token = SignInGuest();
    for (int i = 0; i < c.drawnBefore; ++i) Draw(token, c.series, c.count);
    std::atomic<int> ready{0};
    std::atomic<int> wins{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&, i] {
        auto& store = (i % 2 == 0 ? other : server).Store();
        ready.fetch_add(1);
        while (ready.load() < 8) std::this_thread::yield();
        try {
          store.Draw(token, c.series, std::to_string(c.count));
          wins.fetch_add(1);
        } catch (const Refusal&) {
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wins.load(), c.expectedWins);
    EXPECT_EQ(HoldingCount(token), (c.drawnBefore + c.expectedWins) * c.count);
  }
}

}  // namespace
}  // namespace Corvel::Server::Testing
