// Draws paid at the app store: the receipt checked before anything is drawn, and at most one
// draw per store transaction, a repeat answering the first draw's cards.
#include <thread>

#include "ServerFixture.h"
#include "server/CorvelServer.h"

namespace Corvel::Server::Testing {
namespace {

class PaidDrawTest : public ServerFixture {
 protected:
  Answer Paid(const std::string& token, int count, const std::string& tx,
              const std::string& receipt) {
    return Api("gacha?access_token=" + token + "&series_id=rare&count=" + std::to_string(count) +
               PaidQuery(tx, receipt));
  }
  std::size_t Holdings(const std::string& token) {
    return Api("user/" + Me(token)["id"].get<std::string>() + "/holding_cards").body["data"].size();
  }
  PrivateKey store = SandboxStoreKey();
};

struct ReceiptCase {
  friend void PrintTo(const ReceiptCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  int count;
  // The query's transaction id and receipt, from the purchase's transaction id `tx`.
  std::function<std::string(const std::string& tx, EVP_PKEY* store)> query;
  int status;
};

const ReceiptCase kRefusedReceipts[] = {
    {"NoReceipt", 4, [](const std::string&, EVP_PKEY*) { return std::string(); }, 403},
    {"NoTransactionId", 4,
     [](const std::string& tx, EVP_PKEY* key) {
       return "&receipt=" + Platform::Text::PercentEncode(Receipt(tx, RarePack(4), key));
     },
     403},
    {"SignedByAnotherKey", 4,
     [](const std::string& tx, EVP_PKEY*) {
       return PaidQuery(tx, Receipt(tx, RarePack(4), ForgersKey().get()));
     },
     403},
    {"PayloadChangedAfterSigning", 7,
     [](const std::string& tx, EVP_PKEY* key) {
       nlohmann::json receipt = nlohmann::json::parse(Receipt(tx, RarePack(1), key));
       std::string payload = receipt["payload"];
       payload.replace(payload.find("1mai"), 4, "7mai");
       receipt["payload"] = payload;
       return PaidQuery(tx, receipt.dump());
     },
     403},
    {"UnsignedReceipt", 4,
     [](const std::string& tx, EVP_PKEY*) {
       return PaidQuery(tx, nlohmann::json{{"payload", nlohmann::json{{"store", "GooglePlay"},
                                                                      {"transaction_id", tx},
                                                                      {"product_id", RarePack(4)}}
                                                           .dump()},
                                           {"signature", ""}}
                                .dump());
     },
     403},
    {"NotJson", 4, [](const std::string& tx, EVP_PKEY*) { return PaidQuery(tx, "receipt"); }, 403},
    {"UnknownProduct", 4,
     [](const std::string& tx, EVP_PKEY* key) {
       return PaidQuery(tx, Receipt(tx, "com.tolvarin.and.coins.100", key));
     },
     403},
    {"ProductOfAnotherStore", 4,
     [](const std::string& tx, EVP_PKEY* key) {
       return PaidQuery(tx, Receipt(tx, "com.tolvarin.ios.rare.4mai", key, "GooglePlay"));
     },
     403},
    {"AnotherTransaction", 4,
     [](const std::string& tx, EVP_PKEY* key) {
       return PaidQuery(tx, Receipt(tx + "-other", RarePack(4), key));
     },
     403},
    {"CountNotThePacks", 7,
     [](const std::string& tx, EVP_PKEY* key) {
       return PaidQuery(tx, Receipt(tx, RarePack(4), key));
     },
     400},
};

class RefusedReceiptTest : public PaidDrawTest, public testing::WithParamInterface<ReceiptCase> {};

TEST_P(RefusedReceiptTest, DrawsNothingAndLeavesTheTransactionUnused) {
  const ReceiptCase& c = GetParam();
  std::string token = SignInGuest();
  const std::string tx = NewTransactionId();
  ExpectRefused(Api("gacha?access_token=" + token +
                    "&series_id=rare&count=" + std::to_string(c.count) + c.query(tx, store.get())),
                c.status);
  EXPECT_EQ(Holdings(token), 0u);
  // The purchase itself, with its true receipt, still draws.
  auto answer = Paid(token, 4, tx, Receipt(tx, RarePack(4), store.get()));
  EXPECT_EQ(answer.status, 200) << answer.text;
  EXPECT_EQ(Holdings(token), 4u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedReceiptTest, testing::ValuesIn(kRefusedReceipts),
                         [](const testing::TestParamInfo<ReceiptCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(PaidDrawTest, EachPackDrawsItsCardsWithAReceiptOfEitherStore) {
  std::string token = SignInGuest();
  std::size_t total = 0;
  for (const char* store : {"GooglePlay", "AppleAppStore"}) {
    for (int cards : {1, 4, 7}) {
      const std::string tx = NewTransactionId();
      const std::string product = std::string(store) == "GooglePlay"
                                      ? RarePack(cards)
                                      : "com.tolvarin.ios.rare." + std::to_string(cards) + "mai";
      auto answer = Paid(token, cards, tx, Receipt(tx, product, this->store.get(), store));
      ASSERT_EQ(answer.status, 200) << store << " " << cards << ": " << answer.text;
      EXPECT_EQ(answer.body["data"].size(), static_cast<std::size_t>(cards));
      total += static_cast<std::size_t>(cards);
    }
  }
  EXPECT_EQ(Holdings(token), total);
}

TEST_F(PaidDrawTest, ARepeatedTransactionAnswersTheFirstCardsAndChangesNothing) {
  server.Stop();
  TestServer::Config config;
  config.freeDrawsPerDay = 1;  // the repeat must not count as a draw of the day
  server.Start({}, config);
  std::string token = SignInGuest();
  const std::string tx = NewTransactionId();
  const std::string receipt = Receipt(tx, RarePack(4), store.get());
  auto first = Paid(token, 4, tx, receipt);
  ASSERT_EQ(first.status, 200) << first.text;
  const auto coins = Coins(token);
  const std::size_t timeline = Api("timeline").body["data"].size();
  for (int i = 0; i < 2; ++i) {
    auto again = Paid(token, 4, tx, receipt);
    ASSERT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(again.text, first.text) << "the first answer, byte for byte";
  }
  EXPECT_EQ(Holdings(token), 4u);
  EXPECT_EQ(Coins(token), coins);
  EXPECT_EQ(Api("timeline").body["data"].size(), timeline);
  // The day's one draw was the first one: a new purchase meets the limit.
  const std::string next = NewTransactionId();
  ExpectRefused(Paid(token, 1, next, Receipt(next, RarePack(1), store.get())), 429);

  // Another account cannot take the purchase's cards, nor draw it anew.
  std::string other = SignInGuest();
  ExpectRefused(Paid(other, 4, tx, receipt), 409);
  EXPECT_EQ(Holdings(other), 0u);
  EXPECT_EQ(Holdings(token), 4u);
}

TEST_F(PaidDrawTest, RepeatsSentAtOnceDrawOnce) {
  std::string token = SignInGuest();
  const std::string tx = NewTransactionId();
  const std::string receipt = Receipt(tx, RarePack(7), store.get());
  std::vector<Answer> answers(4);
  std::vector<std::thread> threads;
  for (auto& answer : answers) {
    threads.emplace_back([&, target = &answer] { *target = Paid(token, 7, tx, receipt); });
  }
  for (auto& t : threads) t.join();
  for (const Answer& a : answers) {
    EXPECT_EQ(a.status, 200) << a.text;
    EXPECT_EQ(a.text, answers[0].text);
  }
  EXPECT_EQ(Holdings(token), 7u);
}

TEST_F(PaidDrawTest, TheCoinDrawIgnoresAReceipt) {
  std::string token = SignInGuest();
  const std::string tx = NewTransactionId();
  const std::string receipt = Receipt(tx, RarePack(1), store.get());
  for (int i = 0; i < 2; ++i) {
    auto answer =
        Api("gacha?access_token=" + token + "&series_id=coin&count=1" + PaidQuery(tx, receipt));
    EXPECT_EQ(answer.status, 200) << answer.text;
  }
  EXPECT_EQ(Holdings(token), 2u);
  EXPECT_EQ(Coins(token), GameStore::kStartingCoins - 20);
}

TEST(ServerStart, NamesTheFlagWhenTheStoresPublicKeyCannotBeUsed) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvel-key-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "not-a-key.pem")
      << "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n";
  for (const auto& key :
       {dir / "missing.pem", dir / "not-a-key.pem",
        std::filesystem::path(CORVEL_SOURCE_DIR "/config/sandbox-store-key.pem")}) {
    ServerOptions options;
    options.dataDir = dir / "data";
    options.port = 0;
    options.cards = 4;
    options.log = [](std::string_view) {};
    options.storePublicKey = key;
    try {
      CorvelServer server(options);
      ADD_FAILURE() << "started with " << key;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("--store-public-key"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(key.string()), std::string::npos) << e.what();
    }
  }
  std::string error;
  auto parsed = ServerOptions::Parse({"--data", "d", "--store-public-key", "k.pem"}, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->storePublicKey, "k.pem");
  EXPECT_EQ(ServerOptions::Parse({"--data", "d"}, error)->storePublicKey,
            std::filesystem::path(CORVEL_SOURCE_DIR "/config/sandbox-store-public-key.pem"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Corvel::Server::Testing
