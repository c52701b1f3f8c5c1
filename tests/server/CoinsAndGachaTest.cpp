// Coins: the daily login bonus, the prices and counts of each gacha series, profile limits.
#include <ostream>
#include <set>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

class CoinsAndGachaTest : public ServerFixture {
 protected:
  // Claims the bonus and tells whether it was granted. A second claim on the same day is not an
  // error: the status stays 200 and `result` is false.
  bool Bonus(const std::string& token) {
    auto answer = Api("request/login_bonus?access_token=" + token);
    EXPECT_EQ(answer.status, 200) << answer.text;
    return answer.body["result"].get<bool>();
  }
};

TEST_F(CoinsAndGachaTest, LoginBonusOncePerCalendarDay) {
  std::string token = SignInGuest();
  auto start = Coins(token);
  EXPECT_TRUE(Bonus(token));
  EXPECT_FALSE(Bonus(token));
  // Must stay within the same date, so the fixture's clock has to start more than an hour before
  // the day changes.
  server.SetNow(server.Now() + std::chrono::hours(1));
  EXPECT_FALSE(Bonus(token));
  EXPECT_EQ(Coins(token), start + GameStore::kLoginBonusCoins);
  // Now 25 hours after the first claim, which is a later date whatever the starting hour. The
  // total is two bonuses, so the refused claims added nothing.
  server.SetNow(server.Now() + std::chrono::hours(24));
  EXPECT_TRUE(Bonus(token));
  EXPECT_FALSE(Bonus(token));
  EXPECT_EQ(Coins(token), start + 2 * GameStore::kLoginBonusCoins);
}

struct DrawCase {
  // Test listings show the label instead of the case's bytes.
  friend void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  const char* series;
  // Signed, so that the table can also send zero and negative counts.
  int count;
  int status;    // 200 or the refusal
  int coinCost;  // per successful draw
};

class SeriesTest : public CoinsAndGachaTest, public testing::WithParamInterface<DrawCase> {};

// Each case uses a new guest, so the number of holdings afterwards equals the number of cards
// drawn.
TEST_P(SeriesTest, CountsAndCosts) {
  const auto& c = GetParam();
  std::string token = SignInGuest();
  auto before = Coins(token);
  std::string query = "gacha?access_token=" + token + "&series_id=" + c.series +
                      "&count=" + std::to_string(c.count);
  if (std::string(c.series) == "rare") {
    // Paid at the store: the receipt of the pack of that many cards, else of the largest.
    const std::string tx = NewTransactionId();
    // A count of 10 gets the receipt for the pack of 7, so the request still carries a payment
    // when its count is refused.
    const int pack = c.count == 1 || c.count == 4 ? c.count : 7;
    query += PaidQuery(tx, Receipt(tx, RarePack(pack), SandboxStoreKey().get()));
  }
  auto answer = Api(query);
  if (c.status == 200) {
    // Stops the test on a failure, as the checks below read the body of a successful answer.
    ASSERT_EQ(answer.status, 200) << answer.text;
    EXPECT_EQ(answer.body["data"].size(), static_cast<std::size_t>(c.count));
    // Coin draws cost 10 a card, so ten cards take 100. Rare and tutorial draws leave the coins as
    // they were.
    EXPECT_EQ(Coins(token), before - c.coinCost);
    auto holdings =
        Api("user/" + Me(token)["id"].get<std::string>() + "/holding_cards").body["data"];
    EXPECT_EQ(holdings.size(), static_cast<std::size_t>(c.count));
  } else {
    ExpectRefused(answer, c.status);
    // A refused draw must not charge anything.
    EXPECT_EQ(Coins(token), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesTest,
                         testing::Values(DrawCase{"CoinOne", "coin", 1, 200, 10},
                                         DrawCase{"CoinTen", "coin", 10, 200, 100},
                                         DrawCase{"CoinFiveRefused", "coin", 5, 400, 0},
                                         DrawCase{"RareOne", "rare", 1, 200, 0},
                                         DrawCase{"RareFour", "rare", 4, 200, 0},
                                         DrawCase{"RareSeven", "rare", 7, 200, 0},
                                         DrawCase{"RareTenRefused", "rare", 10, 400, 0},
                                         DrawCase{"TutorialSeven", "tutorial", 7, 200, 0},
                                         DrawCase{"TutorialOneRefused", "tutorial", 1, 400, 0},
                                         DrawCase{"UnknownSeries", "nothing", 1, 404, 0},
                                         DrawCase{"ZeroRefused", "coin", 0, 400, 0},
                                         DrawCase{"NegativeRefused", "coin", -10, 400, 0}),
                         [](const testing::TestParamInfo<DrawCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(CoinsAndGachaTest, FreeRareSeriesHasADailyLimitPerAccount) {
  // The limit is part of the configuration given at start, so the server is restarted before the
  // guest signs in.
  server.Stop();
  TestServer::Config config;
  config.freeDrawsPerDay = 3;
  server.Start({}, config);
  std::string token = SignInGuest();
  // The limit counts draws and not cards: three draws of seven are allowed and give 21 cards, and
  // the fourth draw is refused although it asks for one card.
  for (int i = 0; i < 3; ++i) Draw(token, "rare", 7);
  // A new transaction with a matching receipt, so that the daily limit is what stands in the way
  // of this draw.
  const std::string tx = NewTransactionId();
  auto refused = Api("gacha?access_token=" + token + "&series_id=rare&count=1" +
                     PaidQuery(tx, Receipt(tx, RarePack(1), SandboxStoreKey().get())));
  ExpectRefused(refused, 429);
  auto holdings = Api("user/" + Me(token)["id"].get<std::string>() + "/holding_cards");
  EXPECT_EQ(holdings.body["data"].size(), 21u);
  // Other accounts and the coin series are not affected; the next day the count starts again.
  Draw(SignInGuest(), "rare", 1);
  Draw(token, "coin", 1);
  // The same account can draw again after 24 hours, without a restart or a new sign-in.
  server.SetNow(server.Now() + std::chrono::hours(24));
  Draw(token, "rare", 1);
}

TEST_F(CoinsAndGachaTest, CoinDrawNeedsEnoughCoins) {
  std::string token = SignInGuest();
  // Ten cards cost 100 coins, so this empties the account exactly only while kStartingCoins is a
  // multiple of 100.
  for (int i = 0; i < GameStore::kStartingCoins / 100; ++i) Draw(token, "coin", 10);
  EXPECT_EQ(Coins(token), 0);
  ExpectRefused(Api("gacha?access_token=" + token + "&series_id=coin&count=1"), 403);
  EXPECT_EQ(Coins(token), 0);
  // One card costs 10, and the balance is 0 again after the draw below, so this test also relies
  // on a bonus of exactly 10 coins.
  EXPECT_TRUE(Api("request/login_bonus?access_token=" + token).body["result"].get<bool>());
  EXPECT_EQ(Draw(token, "coin", 1).size(), 1u);
  EXPECT_EQ(Coins(token), 0);
}

TEST_F(CoinsAndGachaTest, ADrawThatFailsHalfwayChangesNothing) {
  std::string token = SignInGuest();
  const std::string id = Me(token)["id"].get<std::string>();
  // The callback is run with the name of each step, and throwing from it makes the request fail at
  // that point, after the cards are drawn.
  server.SetCheckpoint([](std::string_view step) {
    if (step == "gacha draw: drawn") throw std::runtime_error("injected failure");
  });
  auto failed = Api("gacha?access_token=" + token + "&series_id=coin&count=10");
  // Removed before the next requests, or the draw at the end would fail at the same step.
  server.SetCheckpoint({});
  EXPECT_EQ(failed.status, 500) << failed.text;
  // Neither the price nor any card of the failed draw may remain. The same draw then succeeds, so
  // the failure does not block the account.
  EXPECT_EQ(Coins(token), GameStore::kStartingCoins);
  EXPECT_TRUE(Api("user/" + id + "/holding_cards").body["data"].empty());
  EXPECT_EQ(Draw(token, "coin", 10).size(), 10u);
}

TEST_F(CoinsAndGachaTest, TutorialOnlyOnceAndOnlyWithoutHoldings) {
  std::string fresh = SignInGuest();
  EXPECT_EQ(Draw(fresh, "tutorial", 7).size(), 7u);
  ExpectRefused(Api("gacha?access_token=" + fresh + "&series_id=tutorial&count=7"), 409);

  // This account never took the tutorial draw, so its refusal comes from holding a card. The
  // account above had both reasons against it.
  std::string holder = SignInGuest();
  Draw(holder, "coin", 1);
  ExpectRefused(Api("gacha?access_token=" + holder + "&series_id=tutorial&count=7"), 409);
}

TEST_F(CoinsAndGachaTest, DrawsFollowTheSeriesLineUp) {
  std::string token = SignInGuest();
  // The ids the server announces for the series. Each drawn card must be among them.
  std::set<std::string> rareLineUp;
  auto info = Api("gacha/info?series_id=rare");
  for (const auto& card : info.body["data"]["cards"]) {
    rareLineUp.insert(card["id"].get<std::string>());
    EXPECT_GE(card["rarity"].get<int>(), 1) << "the rare series has no rate for one-star cards";
  }
  // Indexed by rarity, which starts at 0 for one star, so index 1 is two stars and index 3 is four
  // stars.
  std::array<int, 4> perRarity{};
  // The clock does not move, so all 40 draws fall on one day and the fixture's default daily limit
  // has to allow them.
  for (int i = 0; i < 40; ++i) {
    for (const auto& holding : Draw(token, "rare", 7)) {
      EXPECT_TRUE(rareLineUp.count(holding["card_id"].get<std::string>())) << holding["card_id"];
      perRarity[static_cast<std::size_t>(holding["card"]["rarity"].get<int>())]++;
    }
  }
  // 280 draws at 60/30/10: every rate above 0 shows up, and two stars outnumber four.
  EXPECT_EQ(perRarity[0], 0);
  // At these rates about 168 of the 280 cards have two stars and about 28 have four, so chance
  // alone is very unlikely to break these checks.
  EXPECT_GT(perRarity[1], perRarity[3]);
  EXPECT_GT(perRarity[3], 0);
}

TEST_F(CoinsAndGachaTest, ActingCallsRefuseUnknownTokens) {
  // A token that never signed in. The other parameters are filled in, down to a receipt for the
  // rare draw, and each call must still answer 401.
  std::string stranger = NewToken();
  const std::string tx = NewTransactionId();
  for (const std::string& path :
       {"user?access_token=" + stranger, "request/login_bonus?access_token=" + stranger,
        "gacha?access_token=" + stranger + "&series_id=coin&count=1",
        "gacha?access_token=" + stranger + "&series_id=rare&count=1" +
            PaidQuery(tx, Receipt(tx, RarePack(1), SandboxStoreKey().get())),
        "user/change_name?access_token=" + stranger + "&name=x",
        "user/create/market?access_token=" + stranger + "&holding_card_id=1&price=1",
        "delete/market/1?access_token=" + stranger, "user/buy/market/1?access_token=" + stranger}) {
    ExpectRefused(Api(path), 401);
  }
}

struct TextCase {
  // Test listings show the label instead of the case's bytes.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  const char* field;
  // Sent as it stands, so a reserved character such as & must be written as %26 or it would end
  // the parameter.
  std::string text;  // percent-encoded for the query
  int status;
  // Raw bytes after decoding. Left empty and not read in refused cases, while for EmptyName the
  // empty string is the expected value.
  std::string stored;  // expected value when accepted
};

class ProfileTextTest : public CoinsAndGachaTest, public testing::WithParamInterface<TextCase> {};

// Lets the table state a length as a count. Zero or fewer times gives an empty string.
std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TEST_P(ProfileTextTest, LimitsCountTextElementsAndRefuseControls) {
  const auto& c = GetParam();
  std::string token = SignInGuest();
  // The field's name is used twice, in the path and as the parameter, as in
  // user/change_name?...&name=.
  std::string path = std::string("user/change_") + c.field + "?access_token=" + token + "&" +
                     c.field + "=" + c.text;
  auto answer = Api(path);
  if (c.status != 200) {
    ExpectRefused(answer, c.status);
    return;
  }
  EXPECT_EQ(answer.status, 200) << answer.text;
  auto me = Me(token);
  // The message is called short_message in the profile, while the name keeps its own.
  EXPECT_EQ(me[std::string(c.field) == "name" ? "name" : "short_message"], c.stored);
}

// A name may have 20 text elements and a message 100, which makes the byte caps 160 and 800. The
// unit of the byte cap cases is one element of 3 + 3 + 2 = 8 bytes, so 20 of them are exactly 160.
// NameOverTheByteCap also has 20 elements but 19 * 8 + 1 + 5 * 2 = 163 bytes, so only the byte cap
// refuses it. JoinedEmojiKept shows that the invisible joiner between two emoji is accepted,
// unlike the direction controls above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextTest,
    testing::Values(
        TextCase{"NameOfTwentyCombinedLetters", "name", Repeat("e%CC%81", 20), 200,
                 Repeat("e\xCC\x81", 20)},
        TextCase{"NameOfTwentyOne", "name", Repeat("a", 21), 400, ""},
        TextCase{"NameWithReservedCharacters", "name", "a%26b%20c%3Fd%23e%2Ff", 200, "a&b c?d#e/f"},
        TextCase{"NameOfTwentyEmoji", "name", Repeat("%F0%9F%98%80", 20), 200,
                 Repeat("\xF0\x9F\x98\x80", 20)},
        TextCase{"EmptyName", "name", "", 200, ""},
        TextCase{"IllFormedUtf8", "name", "%FF", 400, ""},
        TextCase{"MessageOfHundred", "message", Repeat("%E3%81%82", 100), 200,
                 Repeat("\xE3\x81\x82", 100)},
        TextCase{"MessageOfHundredOne", "message", Repeat("x", 101), 400, ""},
        // Characters that break lines, drive terminals or reorder what is shown.
        TextCase{"Nul", "name", "a%00b", 400, ""}, TextCase{"LineFeed", "name", "a%0Ab", 400, ""},
        TextCase{"CarriageReturn", "message", "a%0Db", 400, ""},
        TextCase{"Tab", "message", "a%09b", 400, ""},
        TextCase{"Escape", "name", "%1B%5B31mred", 400, ""},
        TextCase{"Delete", "name", "a%7F", 400, ""},
        TextCase{"C1NextLine", "message", "a%C2%85b", 400, ""},
        TextCase{"RightToLeftOverride", "name", "abc%E2%80%AEgpj.exe", 400, ""},
        TextCase{"LeftToRightEmbedding", "message", "%E2%80%AAx", 400, ""},
        TextCase{"FirstStrongIsolate", "name", "%E2%81%A8x", 400, ""},
        TextCase{"ByteOrderMark", "name", "%EF%BB%BFname", 400, ""},
        // One element may not carry kilobytes: at most 8 bytes per allowed element.
        TextCase{"LetterWithThirteenHundredAccents", "name", "e" + Repeat("%CC%81", 1300), 400, ""},
        TextCase{"MessageLetterWithThirteenHundredAccents", "message", "e" + Repeat("%CC%81", 1300),
                 400, ""},
        TextCase{"NameAtTheByteCap", "name", Repeat("%E3%81%82%E3%82%99%CC%81", 20), 200,
                 Repeat("\xE3\x81\x82\xE3\x82\x99\xCC\x81", 20)},
        TextCase{"NameOverTheByteCap", "name",
                 Repeat("%E3%81%82%E3%82%99%CC%81", 19) + "e" + Repeat("%CC%81", 5), 400, ""},
        TextCase{"MessageAtTheByteCap", "message", Repeat("%E3%81%82%E3%82%99%CC%81", 100), 200,
                 Repeat("\xE3\x81\x82\xE3\x82\x99\xCC\x81", 100)},
        TextCase{"JoinedEmojiKept", "name", "%F0%9F%91%A9%E2%80%8D%F0%9F%92%BB", 200,
                 "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace Corvel::Server::Testing
