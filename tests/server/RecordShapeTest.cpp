// Every address answers with exactly the members and JSON types that clients decode.
#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// Calls the API as a client would and compares each record with the shape tables of the fixture
// header, so that a missing, extra or retyped member fails. Payload checks the envelope first and
// hands back the inner record, which the tests then pass to the shape checks. The payload sits
// under "data" for most addresses and under "result" for a few, so callers name the key. Market
// and timeline records exist only after draws and listings, so those tests build up state in order
// before they read it.
class RecordShapeTest : public ServerFixture {
 protected:
  // The envelope of a success: "status" "OK", "message", and the payload member.
  nlohmann::json Payload(const Answer& answer, const std::string& key) {
    EXPECT_EQ(answer.status, 200) << answer.text;
    EXPECT_EQ(answer.body.value("status", ""), "OK") << answer.text;
    EXPECT_TRUE(answer.body.contains("message"));
    // Exactly three members: status, message and the payload. An additional one fails even when
    // the payload is right.
    EXPECT_EQ(answer.body.size(), 3u) << answer.text;
    EXPECT_TRUE(answer.body.contains(key)) << answer.text;
    // A missing key gives a JSON null, so the caller's own checks fail too instead of an exception
    // ending the test.
    return answer.body.value(key, nlohmann::json());
  }
};

TEST_F(RecordShapeTest, VersionRecordHasOnlyTheVersion) {
  auto answer = Api("master");
  EXPECT_EQ(answer.status, 200);
  // The version record comes without the envelope, so the whole body is compared and Payload is
  // not used.
  EXPECT_EQ(answer.body, nlohmann::json({{"version", "1.0.0"}}));
}

TEST_F(RecordShapeTest, UserRecordsAndFlags) {
  std::string token = SignInGuest();
  auto me = Payload(Api("user?access_token=" + token), "data");
  ExpectShape(me, kUserShape, "own User");
  // Read before the login bonus below is requested, while the new account still has its starting
  // balance.
  EXPECT_EQ(me["coin"], GameStore::kStartingCoins);

  // No token is sent here: another user's record is open to anyone and has the same members as
  // one's own.
  auto other = Payload(Api("user/" + me["id"].get<std::string>()), "data");
  ExpectShape(other, kUserShape, "other User");
  EXPECT_TRUE(Payload(Api("user/is_login?access_token=" + token), "data").is_boolean());
  EXPECT_EQ(Payload(Api("user/change_name?access_token=" + token + "&name=abc"), "data"), true);
  EXPECT_EQ(Payload(Api("user/change_message?access_token=" + token + "&message=hi"), "data"),
            true);
  // Only the type is checked, as either answer is a valid one.
  EXPECT_TRUE(Payload(Api("request/login_bonus?access_token=" + token), "result").is_boolean());
}

TEST_F(RecordShapeTest, CatalogueSizeGachaInfoAndTimeline) {
  auto cards = Payload(Api("cards"), "data");
  ASSERT_EQ(cards.size(), 12u);
  for (const auto& card : cards) ExpectShape(card, kCardShape, "Card");
  // The flag is the number 1. A JSON true would not compare equal to it.
  EXPECT_EQ(cards[0]["is_valid"], 1);

  auto size = Payload(Api("get/filesize"), "data");
  ASSERT_TRUE(size.is_number());
  EXPECT_GT(size.get<double>(), 0.0);

  for (const char* series : {"coin", "rare", "tutorial"}) {
    auto info = Payload(Api(std::string("gacha/info?series_id=") + series), "data");
    ExpectShape(info, kGachaInfoShape, std::string("GachaInfo ") + series);
    ASSERT_FALSE(info["cards"].empty()) << series;
    for (const auto& card : info["cards"]) ExpectShape(card, kCardShape, "GachaInfo card");
  }

  std::string token = SignInGuest();
  // Three draws of 7 make 21 cards, to give the timeline a three- or four-star card to report.
  for (int i = 0; i < 3; ++i) {
    for (const auto& holding : Draw(token, "rare", 7)) ExpectHoldingShape(holding);
  }
  auto timeline = Payload(Api("timeline"), "data");
  ASSERT_FALSE(timeline.empty()) << "21 rare draws gave no three- or four-star card";
  for (const auto& line : timeline) ExpectShape(line, kTimelineShape, "Timeline");
  // rfind with position 0 tests for a prefix: the thumbnail must be an absolute URL, unlike the
  // relative picture paths in the card records.
  EXPECT_EQ(timeline[0]["thumbnail_url"].get<std::string>().rfind(server.WebHost() + "cards/", 0),
            0u)
      << timeline[0].dump();
}

TEST_F(RecordShapeTest, HoldingsAndMarketRecords) {
  std::string seller = SignInGuest();
  std::string buyer = SignInGuest();
  auto drawn = Draw(seller, "coin", 1);
  ASSERT_EQ(drawn.size(), 1u);
  std::string holdingId = drawn[0]["id"];
  std::string sellerId = Me(seller)["id"];

  // Both addresses must list the same single holding.
  for (const char* form : {"/holding_cards", "/cards"}) {
    auto holdings = Payload(Api("user/" + sellerId + form), "data");
    ASSERT_EQ(holdings.size(), 1u) << form;
    ExpectHoldingShape(holdings[0]);
  }

  auto market = Payload(Api("user/create/market?access_token=" + seller +
                            "&holding_card_id=" + holdingId + "&price=9999"),
                        "data");
  ExpectShape(market, kMarketShape, "Market");
  // The shape table says only that the nested members are objects, so their contents are checked
  // one by one.
  ExpectShape(market["disposal_user"], kUserShape, "Market.disposal_user");
  ExpectHoldingShape(market["disposalHoldingCard"]);
  EXPECT_EQ(market["is_sold"], 0);
  // The listing carries the holding's id under this name, while the per-user list below calls the
  // same id holding_card_id.
  EXPECT_EQ(market["disposal_distribution_card_id"], holdingId);

  auto page = Payload(Api("markets?page=1"), "data");
  // This count relies on the second listing not having been made yet.
  ASSERT_EQ(page.size(), 1u);
  ExpectShape(page[0], kMarketItemShape, "MarketItem");
  auto own = Payload(Api("markets/" + sellerId), "data");
  ASSERT_EQ(own.size(), 1u);
  ExpectShape(own[0], kMarketByUserShape, "MarketByUser");
  EXPECT_EQ(own[0]["holding_card_id"], holdingId);

  // A cheaper second listing to buy, so that the buyer's coins suffice.
  auto second = Draw(seller, "coin", 1)[0]["id"].get<std::string>();
  auto cheap = Payload(
      Api("user/create/market?access_token=" + seller + "&holding_card_id=" + second + "&price=5"),
      "data");
  auto bought = Payload(
      Api("user/buy/market/" + cheap["id"].get<std::string>() + "?access_token=" + buyer), "data");
  ExpectHoldingShape(bought);
  // The first listing was never bought, so its seller can still withdraw it.
  EXPECT_EQ(
      Payload(Api("delete/market/" + market["id"].get<std::string>() + "?access_token=" + seller),
              "result"),
      true);
}

TEST_F(RecordShapeTest, TimestampsSortAsTextInTimeOrder) {
  std::string token = SignInGuest();
  auto first = Draw(token, "coin", 1)[0];
  // The smallest step: the text must keep microseconds, or the first two stamps would be equal.
  server.SetNow(server.Now() + std::chrono::microseconds(1));
  auto second = Draw(token, "coin", 1)[0];
  // 400 days is longer than a leap year, so the year changes whatever the start date. Text order
  // then holds only if the year comes first and fields have a fixed width.
  server.SetNow(server.Now() + std::chrono::hours(24 * 400));
  auto third = Draw(token, "coin", 1)[0];
  EXPECT_LT(first["updated_at"].get<std::string>(), second["updated_at"].get<std::string>());
  EXPECT_LT(second["updated_at"].get<std::string>(), third["updated_at"].get<std::string>());
}

TEST_F(RecordShapeTest, UnknownAddressesAre404) {
  for (const char* path :
       {"/api/nothing", "/api/user/1/other", "/api/gacha/info/x", "/auth/other", "/nothing.jpg"}) {
    EXPECT_EQ(Get(path).status, 404) << path;
  }
  // Below /api/ an unknown address must also answer with the JSON refusal, not just the status.
  ExpectRefused(Api("nothing"), 404);
}

}  // namespace
}  // namespace Corvel::Server::Testing
