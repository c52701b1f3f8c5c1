// Market rules: who may list, withdraw and buy what, and the buy as one transaction.
#include <atomic>
#include <ostream>
#include <thread>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// Runs the market through the API and reads balances, holdings and listings back after each step.
// The usual path is that a guest draws a card, its holding id goes into List, and the listing id
// from that answer goes into Buy or Withdraw. The helpers return the whole answer unchecked, so a
// test can expect a refusal as easily as a success. FirstHolding spends 10 of the account's coins,
// which the tests that compare balances have to allow for.
class MarketTest : public ServerFixture {
 protected:
  std::string FirstHolding(const std::string& token) {
    return Draw(token, "coin", 1)[0]["id"].get<std::string>();
  }
  Answer List(const std::string& token, const std::string& holding, const std::string& price) {
    return Api("user/create/market?access_token=" + token + "&holding_card_id=" + holding +
               "&price=" + price);
  }
  Answer Buy(const std::string& token, const std::string& market) {
    return Api("user/buy/market/" + market + "?access_token=" + token);
  }
  Answer Withdraw(const std::string& token, const std::string& market) {
    return Api("delete/market/" + market + "?access_token=" + token);
  }
};

// The price is kept as text so that rows can send values that are no whole number at all.
struct PriceCase {
  // Test listings show the label instead of the case's bytes.
  friend void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  const char* price;
  int status;
};

class MarketPriceTest : public MarketTest, public testing::WithParamInterface<PriceCase> {};

TEST_P(MarketPriceTest, PriceRange) {
  std::string seller = SignInGuest();
  auto answer = List(seller, FirstHolding(seller), GetParam().price);
  if (GetParam().status == 200) {
    EXPECT_EQ(answer.status, 200) << answer.text;
  } else {
    ExpectRefused(answer, GetParam().status);
  }
}

// Prices from 1 to 9999 are accepted, with both ends and their outer neighbours 0 and 10000 tried.
// The last row does not fit in 64 bits and must still be refused with 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarketPriceTest,
    testing::Values(PriceCase{"One", "1", 200}, PriceCase{"Max", "9999", 200},
                    PriceCase{"Zero", "0", 400}, PriceCase{"TooHigh", "10000", 400},
                    PriceCase{"Negative", "-5", 400}, PriceCase{"Fraction", "1.5", 400},
                    PriceCase{"Text", "abc", 400}, PriceCase{"Huge", "99999999999999999999", 400}),
    [](const testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.label); });

TEST_F(MarketTest, ListingRefusals) {
  std::string seller = SignInGuest();
  std::string other = SignInGuest();
  std::string holding = FirstHolding(seller);
  ExpectRefused(List(other, holding, "10"), 403);
  // A holding that does not exist gives 404, while one that belongs to somebody else gives 403.
  ExpectRefused(List(seller, "999999", "10"), 404);
  EXPECT_EQ(List(seller, holding, "10").status, 200);
  ExpectRefused(List(seller, holding, "20"), 409);
}

TEST_F(MarketTest, PageOneIsTheNewestUnsoldListings) {
  std::string seller = SignInGuest();
  std::vector<std::string> markets;
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    for (const auto& h : Draw(seller, "rare", 7)) ids.push_back(h["id"]);
  }
  // The 28 cards must fill one page and leave some over once a listing is sold, so that the second
  // page has something to show.
  ASSERT_GE(ids.size(), static_cast<std::size_t>(GameStore::kMarketPageSize + 3));
  for (const auto& id : ids) markets.push_back(List(seller, id, "7").body["data"]["id"]);

  std::string buyer = SignInGuest();
  // The newest listing is the one bought, since it would otherwise stand first on page one.
  ASSERT_EQ(Buy(buyer, markets.back()).status, 200);

  auto page = Api("markets?page=1").body["data"];
  ASSERT_EQ(page.size(), static_cast<std::size_t>(GameStore::kMarketPageSize));
  // Newest first, the sold one left out.
  EXPECT_EQ(page[0]["market_id"], markets[markets.size() - 2]);
  for (std::size_t i = 1; i < page.size(); ++i) {
    // The ids are strings and are compared as numbers, because as text "10" would sort before "9".
    EXPECT_GT(std::stoll(page[i - 1]["market_id"].get<std::string>()),
              std::stoll(page[i]["market_id"].get<std::string>()));
  }
  auto second = Api("markets?page=2").body["data"];
  // Both pages together hold all listings but the sold one, so none is lost at the page break.
  EXPECT_EQ(page.size() + second.size(), markets.size() - 1);
  ExpectRefused(Api("markets?page=0"), 400);
}

TEST_F(MarketTest, BuyMovesCoinsAndTheHolding) {
  std::string seller = SignInGuest();
  std::string buyer = SignInGuest();
  std::string holding = FirstHolding(seller);
  std::string market = List(seller, holding, "120").body["data"]["id"];
  // Read after the listing is made, because drawing the card has already cost the seller 10 coins.
  auto sellerCoins = Coins(seller);
  auto buyerCoins = Coins(buyer);

  auto bought = Buy(buyer, market);
  ASSERT_EQ(bought.status, 200) << bought.text;
  // The holding keeps its id when it is sold; only its owner changes.
  EXPECT_EQ(bought.body["data"]["id"], holding);
  EXPECT_EQ(bought.body["data"]["user_id"], Me(buyer)["id"]);
  EXPECT_EQ(Coins(seller), sellerCoins + 120);
  EXPECT_EQ(Coins(buyer), buyerCoins - 120);
  EXPECT_TRUE(
      Api("user/" + Me(seller)["id"].get<std::string>() + "/holding_cards").body["data"].empty());
  EXPECT_TRUE(Api("markets/" + Me(seller)["id"].get<std::string>()).body["data"].empty());

  // Sold: neither a second buy nor a withdrawal; the new owner may list it again.
  ExpectRefused(Buy(SignInGuest(), market), 409);
  // A sold listing still exists and answers 409, whereas a withdrawn one is gone and answers 404.
  ExpectRefused(Withdraw(seller, market), 409);
  EXPECT_EQ(List(buyer, holding, "5").status, 200);
}

TEST_F(MarketTest, BuyRefusals) {
  std::string seller = SignInGuest();
  // The highest price allowed, more than a new account can pay.
  std::string market = List(seller, FirstHolding(seller), "9999").body["data"]["id"];
  std::string poor = SignInGuest();
  auto before = Coins(poor);
  ExpectRefused(Buy(poor, market), 403);
  EXPECT_EQ(Coins(poor), before);
  ExpectRefused(Buy(seller, market), 403);
  ExpectRefused(Buy(poor, "424242"), 404);
  // An id that is no number is treated like an unknown one.
  ExpectRefused(Buy(poor, "abc"), 404);
  EXPECT_EQ(Api("markets?page=1").body["data"].size(), 1u);
}

TEST_F(MarketTest, WithdrawOnlyOwnUnsoldListing) {
  std::string seller = SignInGuest();
  std::string holding = FirstHolding(seller);
  std::string market = List(seller, holding, "3").body["data"]["id"];
  ExpectRefused(Withdraw(SignInGuest(), market), 403);
  auto done = Withdraw(seller, market);
  EXPECT_EQ(done.status, 200);
  EXPECT_EQ(done.body["result"], true);
  EXPECT_TRUE(Api("markets?page=1").body["data"].empty());
  ExpectRefused(Withdraw(seller, market), 404);
  ExpectRefused(Buy(SignInGuest(), market), 404);
  // Withdrawn, the card may be listed again.
  EXPECT_EQ(List(seller, holding, "4").status, 200);
}

TEST_F(MarketTest, AWithdrawnListingsIdIsNeverGivenToAnother) {
  std::string seller = SignInGuest();
  auto holdings = Draw(seller, "coin", 10);
  Api("user/create/market?access_token=" + seller + "&holding_card_id=" +
      holdings[0]["id"].get<std::string>() + "&price=5");
  std::string withdrawn =
      List(seller, holdings[1]["id"].get<std::string>(), "5").body["data"]["id"];
  ASSERT_EQ(Withdraw(seller, withdrawn).status, 200);
  std::string newer = List(seller, holdings[2]["id"].get<std::string>(), "200").body["data"]["id"];
  EXPECT_NE(newer, withdrawn);

  // A buyer who saw the withdrawn listing and presses buy must not get the newer card.
  std::string buyer = SignInGuest();
  auto coins = Coins(buyer);
  auto answer = Buy(buyer, withdrawn);
  EXPECT_TRUE(answer.status == 404 || answer.status == 409) << answer.text;
  EXPECT_EQ(Coins(buyer), coins);
  EXPECT_TRUE(Api("user/" + Me(buyer)["id"].get<std::string>() + "/holding_cards")
                  .body["data"]
                  .empty());
}

TEST_F(MarketTest, BuyFailingAfterThePriceWasTakenChangesNothing) {
  std::string seller = SignInGuest();
  std::string holding = FirstHolding(seller);
  std::string market = List(seller, holding, "70").body["data"]["id"];
  std::string buyer = SignInGuest();
  auto sellerCoins = Coins(seller);
  auto buyerCoins = Coins(buyer);
  // The sum comes straight from the store and covers more than the two accounts, so coins lost or
  // created elsewhere would show too.
  auto total = server.Store().TotalCoins();

  // Throws after the price was taken and before the buy is complete, so the checks below pass only
  // if the whole transaction is rolled back.
  server.SetCheckpoint([](std::string_view step) {
    if (step == "market buy: paid") throw std::runtime_error("injected failure");
  });
  auto failed = Buy(buyer, market);
  server.SetCheckpoint({});
  EXPECT_EQ(failed.status, 500) << failed.text;
  EXPECT_EQ(Coins(seller), sellerCoins);
  EXPECT_EQ(Coins(buyer), buyerCoins);
  EXPECT_EQ(server.Store().TotalCoins(), total);
  auto listings = Api("markets?page=1").body["data"];
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(listings[0]["market_id"], market);
  auto owned = Api("user/" + Me(seller)["id"].get<std::string>() + "/holding_cards").body["data"];
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0]["id"], holding);

  // Without the failure the same buy goes through.
  EXPECT_EQ(Buy(buyer, market).status, 200);
  EXPECT_EQ(Coins(buyer), buyerCoins - 70);
}

TEST_F(MarketTest, ThirtyTwoBuyersOfOneListingOneSucceeds) {
  std::string seller = SignInGuest();
  std::string market = List(seller, FirstHolding(seller), "50").body["data"]["id"];
  std::vector<std::string> buyers;
  for (int i = 0; i < 32; ++i) buyers.push_back(SignInGuest());
  auto totalBefore = server.Store().TotalCoins();

  std::atomic<int> ready{0};
  // Each thread writes its own element, so no lock is needed; the vector must not be resized while
  // they run.
  std::vector<int> statuses(buyers.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < buyers.size(); ++i) {
    // The index is captured by value because the loop goes on changing it; the rest is shared by
    // reference and outlives the joins below.
    threads.emplace_back([&, i] {
      auto client = NewClient();
      client->set_url_encode(false);
      // Connect first, so that the 32 requests leave together.
      client->Get("/api/master");
      // Works as a barrier: a thread goes on once all 32 have counted themselves in.
      ready.fetch_add(1);
      while (ready.load() < static_cast<int>(buyers.size())) std::this_thread::yield();
      auto result =
          client->Get(("/api/user/buy/market/" + market + "?access_token=" + buyers[i]).c_str());
      // A request without an answer becomes -1, which counts as neither success nor conflict and
      // so fails the totals below.
      statuses[i] = result ? result->status : -1;
    });
  }
  for (auto& thread : threads) thread.join();

  int successes = 0;
  int conflicts = 0;
  for (int status : statuses) {
    successes += status == 200;
    conflicts += status == 409;
  }
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(conflicts, 31);
  EXPECT_EQ(server.Store().TotalCoins(), totalBefore);
  // The draw took 10 coins and one sale brought 50; a second sale would have made it 100.
  EXPECT_EQ(Coins(seller), GameStore::kStartingCoins - 10 + 50);
}

}  // namespace
}  // namespace Corvel::Server::Testing
