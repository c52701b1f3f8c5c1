// The market as two users meet it on two phones (two cache directories, each signed in through
// the guest flow), against the reference server, driven through the automation protocol: A lists
// cards through the price window, B sees them, buys one, cannot buy what costs more than B has,
// loses a race for a listing that a third user buys first, and A withdraws listings from the own
// listings screen and from the purchase window. Cards are drawn through the server's store, as
// the gacha screen would draw them.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "server/GameStore.h"
#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/JourneySteps.h"
#include "tests/support/TempDirectory.h"

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;
using namespace Corvel::Testing::Journey;

namespace {

constexpr const char* kPopupClose = "閉じる";
constexpr const char* kServerFailure =
    "サーバーとの通信に失敗しました。\n再度時間をおいて試してください。";

class MarketJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto missing = Corvel::Server::TestServer::Unavailable(); !missing.empty())
      GTEST_SKIP() << "cannot run the server here: " << missing;
    server.Start(dir.Path() / "server");
  }
  void TearDown() override { server.Stop(); }

  std::filesystem::path Cache(const std::string& user) const { return dir.Path() / user; }
  std::unique_ptr<AutomationProcess> Launch(const std::string& user) {
    // A fixed day: the session's day rule must not see midnight pass during the test.
    return Corvel::Testing::Journey::LaunchAt(server, Cache(user), "2027-03-05T10:00:00");
  }

  // Waits for the popup with this text and closes it with its close button; returns once its
  // screen is gone (while it unloads, its dimmed area would still take taps) or the next popup
  // is up.
  static void Acknowledge(AutomationProcess& app, const std::string& message) {
    Until(app, "label", message);
    Tap(app, "label", kPopupClose);
    Until(app, "label", message, false);
    for (int i = 0; i < 1000; ++i) {
      json scenes = Ok(app, {{"op", "scenes"}})["scenes"];
      if (std::find(scenes.begin(), scenes.end(), "popup") == scenes.end()) return;
      if (app.Send({{"op", "get"}, {"label", kPopupClose}}).value("ok", false)) return;
      Ok(app, {{"op", "step"}, {"frames", 1}});
    }
    ADD_FAILURE() << "the popup screen stays: " << message;
  }
  int ServerCalls(const std::string& part) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(part) != std::string::npos;
    return n;
  }

  // A new phone: the guest sign-in, the preparation with its download, the first-run screen;
  // then the first draw marked as made and the app started again. Returns the access token.
  std::string NewPhone(const std::string& user) {
    {
      auto app = Launch(user);
      Until(*app, "ref", "LoginPresenterContext.loginWindow");
      Tap(*app, "label", "ゲストではじめる");
      json urls = Ok(*app, {{"op", "browser"}})["urls"];
      EXPECT_EQ(server.FollowSignInPage(urls.back().get<std::string>()),
                "corvel://guest_authorized");
      Ok(*app, {{"op", "deeplink"}, {"url", "corvel://guest_authorized"}});
      Until(*app, "ref", "LoginPresenterContext.tapObject");
      Ok(*app, {{"op", "press"}, {"x", 375}, {"y", 300}});
      Until(*app, "ref", "PreparationInitializer.modal");
      Tap(*app, "label", "ダウンロード");
      Until(*app, "path", "tutorial/Canvas");
      EXPECT_EQ(app->Quit(), 0);
    }
    json store = Prefs(user);
    store["keys"].push_back("FirstGacha");
    store["values"].push_back("already");
    std::ofstream(Cache(user) / "Corvel.Corvel.sd.json", std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF" << store.dump() << "\n";
    for (std::size_t i = 0; i < store["keys"].size(); ++i) {
      if (store["keys"][i] != "UserLogin_AccessToken") continue;
      // Today's login bonus taken, so home shows no notice over the footer.
      server.Store().LoginBonus(store["values"][i].get<std::string>());
      return store["values"][i];
    }
    ADD_FAILURE() << "no token stored for " << user;
    return {};
  }
  json Prefs(const std::string& user) const {
    std::ifstream in(Cache(user) / "Corvel.Corvel.sd.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return json::parse(ss.str().substr(3));
  }
  // Signed in, from the title to the market through the home screen's footer.
  void ToMarket(AutomationProcess& app) {
    Until(app, "ref", "LoginPresenterContext.tapObject");
    Ok(app, {{"op", "press"}, {"x", 375}, {"y", 300}});
    Until(app, "path", "home/Canvas");
    Until(app, "label", "マーケット");
    // The home screen settles first (as a player's thumb would wait for it).
    Ok(app, {{"op", "step"}, {"frames", 60}});
    Tap(app, "label", "マーケット");
    Until(app, "path", "market/Canvas");
  }
  // Steps until the market list shows `count` items with their texts.
  void UntilMarketItems(AutomationProcess& app, std::size_t count) {
    if (count == 0) return;
    Until(app, "path", Item(count - 1) + "/CardPriceText");
    Ok(app, {{"op", "until"},
             {"path", Item(count - 1) + "/CardPriceText"},
             {"text", std::to_string(server.Store().Markets("1")[count - 1]["price"].get<int>())},
             {"timeout_s", 60},
             {"max_frames", 100000000}});
    EXPECT_EQ(Get(app, "path", "market/Canvas/List/Content")["children"].size(), count);
  }
  static std::string Item(std::size_t i) {
    return "market/Canvas/List/Content/MarketItem[" + std::to_string(i) + "]";
  }
  // The market list's item of a listing: the list is the server's first page, in its order.
  std::size_t IndexOf(const std::string& marketId) {
    json page = server.Store().Markets("1");
    for (std::size_t i = 0; i < page.size(); ++i) {
      if (page[i]["market_id"] == marketId) return i;
    }
    ADD_FAILURE() << "listing " << marketId << " is not on the first page";
    return 0;
  }
  void OpenWindow(AutomationProcess& app, const std::string& marketId) {
    Tap(app, "path", Item(IndexOf(marketId)) + "/RawImage");
    Until(app, "ref", "MarketPresenter.modal");
  }
  json Holdings(const std::string& token) {
    auto source = server.Store().HoldingsAnswer(UserId(token));
    std::string all, piece;
    while (source->Next(piece)) all += piece;
    return json::parse(all)["data"];
  }
  std::string UserId(const std::string& token) {
    return server.Store().OwnUser(token)["id"].get<std::string>();
  }
  int Coins(const std::string& token) { return server.Store().OwnUser(token)["coin"].get<int>(); }
  std::string MarketIdOfPrice(int price) {
    for (const json& m : server.Store().Markets("1")) {
      if (m["price"] == price) return m["market_id"];
    }
    return {};
  }
  // "X(星3)" and "X (★3)" for the card of a listing.
  std::pair<std::string, std::string> Names(const std::string& marketId) {
    std::string cardId;
    for (const json& m : server.Store().Markets("1")) {
      if (m["market_id"] == marketId) cardId = m["card_id"];
    }
    for (const auto& card : server.Store().Cards()) {
      if (card.id != cardId) continue;
      std::string stars = std::to_string(card.rarity + 1);
      return {card.displayName + "(星" + stars + ")", card.displayName + " (★" + stars + ")"};
    }
    return {};
  }

  TempDirectory dir{"market-journey"};
  Corvel::Server::TestServer server;
};

TEST_F(MarketJourneyTest, TwoUsersListBuyAndWithdrawOnTheMarket) {
  const std::string tokenA = NewPhone("a");
  const std::string tokenB = NewPhone("b");
  server.Store().Draw(tokenA, "coin", "10");

  // --- A lists two cards through the price window ---------------------------------------
  auto a = Launch("a");
  ToMarket(*a);
  Tap(*a, "ref", "MarketPresenterContext.listingMarketButton");
  Until(*a, "path", "market_listing/Canvas/List/Content/HoldingItem[9]");
  EXPECT_EQ(Get(*a, "ref", "MarketListingInitializer.listingButton")["interactable"], false)
      << "nothing to list before a card is chosen";
  Tap(*a, "path", "market_listing/Canvas/List/Content/HoldingItem[0]");
  Until(*a, "ref", "MarketListingInitializer.modalWindow");
  struct Refusal {
    const char* typed;
    const char* shown;  // what the field holds: it takes digits and a leading minus only
    const char* message;
  } refusals[] = {
      {"10000", "10000", "価格を9999コイン以上に設定はできません。"},
      {"0", "0", "価格は1コイン以上に設定する必要があります。"},
      {"-5", "-5", "価格は1コイン以上に設定する必要があります。"},
      {"", "", "価格は1コイン以上に設定する必要があります。"},
      {"abc", "", "価格は1コイン以上に設定する必要があります。"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.typed);
    Ok(*a, {{"op", "type"}, {"ref", "MarketListingInitializer.priceField"}, {"text", r.typed}});
    EXPECT_EQ(Text(*a, "ref", "MarketListingInitializer.priceField"), r.shown);
    Tap(*a, "ref", "MarketListingInitializer.listingButton");
    Acknowledge(*a, r.message);
    EXPECT_EQ(Get(*a, "ref", "MarketListingInitializer.modalWindow")["active"], true);
  }
  EXPECT_EQ(ServerCalls("/api/user/create/market"), 0) << "nothing sent for a refused price";

  Ok(*a, {{"op", "type"}, {"ref", "MarketListingInitializer.priceField"}, {"text", "9999"}});
  Tap(*a, "ref", "MarketListingInitializer.listingButton");
  Acknowledge(*a, "登録が完了しました。");
  Until(*a, "path", "market/Canvas");
  Until(*a, "path", Item(0) + "/CardPriceText");
  Tap(*a, "ref", "MarketPresenterContext.listingMarketButton");
  Until(*a, "path", "market_listing/Canvas/List/Content/HoldingItem[9]");
  Tap(*a, "path", "market_listing/Canvas/List/Content/HoldingItem[1]");
  Until(*a, "ref", "MarketListingInitializer.modalWindow");
  Ok(*a, {{"op", "type"}, {"ref", "MarketListingInitializer.priceField"}, {"text", "1"}});
  Tap(*a, "ref", "MarketListingInitializer.listingButton");
  Acknowledge(*a, "登録が完了しました。");
  Until(*a, "path", "market/Canvas");
  const std::string expensive = MarketIdOfPrice(9999);
  const std::string cheap = MarketIdOfPrice(1);
  ASSERT_FALSE(expensive.empty());
  ASSERT_FALSE(cheap.empty());

  // Listings for the later steps, made as A's phone would make them, of holdings not listed.
  std::vector<std::string> free;
  {
    std::set<std::string> onSale;
    auto source = server.Store().MarketsByUserAnswer(UserId(tokenA));
    std::string all, piece;
    while (source->Next(piece)) all += piece;
    const json listings = json::parse(all)["data"];
    for (const json& m : listings) onSale.insert(m["holding_card_id"]);
    for (const json& h : Holdings(tokenA)) {
      if (!onSale.count(h["id"])) free.push_back(h["id"]);
    }
  }
  ASSERT_GE(free.size(), 4u);
  auto listed = [&](int price, std::size_t holding) {
    return server.Store()
        .CreateMarket(tokenA, free[holding], std::to_string(price))["id"]
        .get<std::string>();
  };
  const std::string raced = listed(50, 0);
  const std::string shortfall = listed(250, 1);
  const std::string withdrawnFromList = listed(70, 2);
  const std::string withdrawnFromWindow = listed(80, 3);
  std::string cheapCard;
  for (const json& m : server.Store().Markets("1")) {
    if (m["market_id"] == cheap) cheapCard = m["card_id"];
  }

  // --- B sees A's listings and buys the cheap one ------------------------------------------
  auto b = Launch("b");
  ToMarket(*b);
  const int coinsA = Coins(tokenA);
  const int coinsB = Coins(tokenB);  // 300 to start with and the day's login bonus
  ASSERT_GE(coinsB, 251) << "enough for every listing but the 9999 one";
  ASSERT_LE(coinsB, 350) << "one coin draw later too few for the 250 one";
  UntilMarketItems(*b, 6);
  for (const std::string& id : {expensive, cheap}) {
    EXPECT_EQ(Text(*b, "path", Item(IndexOf(id)) + "/CardNameText"), Names(id).first);
  }
  // The window takes the coins from the session's user record, which the market's guard
  // refreshes on the way in (after the home screen's login bonus): open it once that has arrived.
  for (int i = 0; i < 200; ++i) {
    OpenWindow(*b, cheap);
    if (Text(*b, "ref", "MarketPresenter.oldCoin") == std::to_string(coinsB)) break;
    Tap(*b, "ref", "MarketPresenter.closeButton");
    Ok(*b, {{"op", "step"}, {"frames", 10}});
  }
  EXPECT_EQ(Text(*b, "ref", "MarketPresenter.cardName"), Names(cheap).second);
  EXPECT_EQ(Text(*b, "ref", "MarketPresenter.oldCoin"), std::to_string(coinsB));
  EXPECT_EQ(Text(*b, "ref", "MarketPresenter.newCoin"), std::to_string(coinsB - 1));
  Tap(*b, "ref", "MarketPresenter.purchaseButton");
  Acknowledge(*b, "購入完了しました。");
  Until(*b, "path", "loading/Canvas", false);
  UntilMarketItems(*b, 5);
  EXPECT_EQ(Coins(tokenB), coinsB - 1);
  EXPECT_EQ(Coins(tokenA), coinsA + 1);
  // The reloaded market's header shows the refreshed coins.
  Ok(*b, {{"op", "until"},
          {"ref", "OverlayMenuContext.coinText"},
          {"text", std::to_string(coinsB - 1)},
          {"timeout_s", 60},
          {"max_frames", 100000000}});
  bool inCollection = false;
  for (const json& h : Holdings(tokenB)) inCollection |= h["card_id"] == cheapCard;
  EXPECT_TRUE(inCollection) << "the bought card is B's";

  // The 9999 listing: shown, but not to be bought with 299 coins.
  OpenWindow(*b, expensive);
  EXPECT_EQ(Text(*b, "ref", "MarketPresenter.cardName"), Names(expensive).second);
  EXPECT_EQ(Text(*b, "ref", "MarketPresenter.newCoin"), std::to_string(coinsB - 1 - 9999));
  EXPECT_EQ(Get(*b, "ref", "MarketPresenter.purchaseButton")["interactable"], false);
  EXPECT_EQ(Get(*b, "ref", "MarketPresenter.shortageNote")["active"], true);
  Tap(*b, "ref", "MarketPresenter.purchaseButton");
  Ok(*b, {{"op", "step"}, {"frames", 30}});
  EXPECT_EQ(ServerCalls("/api/user/buy/market/" + expensive + "?"), 0);
  Tap(*b, "ref", "MarketPresenter.closeButton");

  // Coins spent elsewhere while the window is open: the click finds too few and closes it.
  OpenWindow(*b, shortfall);
  EXPECT_EQ(Get(*b, "ref", "MarketPresenter.purchaseButton")["interactable"], true);
  server.Store().Draw(tokenB, "coin", "10");
  const int userRequests = ServerCalls("/api/user?");
  Ok(*b, {{"op", "app"}, {"event", "pause"}});
  Ok(*b, {{"op", "app"}, {"event", "resume"}});
  for (int i = 0; i < 4000 && ServerCalls("/api/user?") == userRequests; ++i) {
    Ok(*b, {{"op", "step"}, {"frames", 5}});
  }
  Ok(*b, {{"op", "step"}, {"frames", 30}});
  Tap(*b, "ref", "MarketPresenter.purchaseButton");
  Acknowledge(*b, "コルベルコインが不足しているため購入できません。");
  EXPECT_EQ(Get(*b, "ref", "MarketPresenter.modal")["active"], false) << "the window closes";
  EXPECT_EQ(ServerCalls("/api/user/buy/market/" + shortfall + "?"), 0);

  // A third user buys the listing while B's window shows it: B's purchase is refused.
  OpenWindow(*b, raced);
  std::string tokenC = "c0ffee00c0ffee00c0ffee00c0ffee00";
  server.Store().BindGuest(tokenC);
  server.Store().BuyMarket(tokenC, raced);
  Tap(*b, "ref", "MarketPresenter.purchaseButton");
  Acknowledge(*b, kServerFailure);
  Acknowledge(*b, "購入に失敗しました。");
  EXPECT_EQ(Get(*b, "ref", "MarketPresenter.modal")["active"], true) << "the window stays open";
  EXPECT_EQ(Get(*b, "ref", "MarketPresenter.purchaseButton")["interactable"], true);
  EXPECT_EQ(Coins(tokenB), coinsB - 1 - 100);
  EXPECT_EQ(b->Quit(), 0);

  // --- A withdraws one listing from the own listings and one from the purchase window ------
  Tap(*a, "ref", "MarketPresenter.listingCancelButton");
  Until(*a, "path", "market_item/Canvas/List/Content/ListingItem[3]/PriceText");
  std::string item;
  for (int i = 0; i < 4 && item.empty(); ++i) {
    std::string path = "market_item/Canvas/List/Content/ListingItem[" + std::to_string(i) + "]";
    if (Text(*a, "path", path + "/PriceText") == "70") item = path;
  }
  ASSERT_FALSE(item.empty());
  Tap(*a, "path", item);
  Until(*a, "ref", "MarketItemInitializer.modalWindow");
  Tap(*a, "ref", "MarketItemInitializer.listingButton");
  Acknowledge(*a, "出品を取り消しました。");
  Until(*a, "path", "market/Canvas");
  UntilMarketItems(*a, 3);
  EXPECT_EQ(ServerCalls("/api/delete/market/" + withdrawnFromList + "?"), 1);

  OpenWindow(*a, withdrawnFromWindow);
  EXPECT_EQ(Get(*a, "ref", "MarketPresenter.onCancelButton")["active"], true);
  EXPECT_EQ(Get(*a, "ref", "MarketPresenter.purchaseButton")["active"], false);
  Tap(*a, "ref", "MarketPresenter.onCancelButton");
  Acknowledge(*a, "出品をキャンセルしました。");
  Until(*a, "path", "loading/Canvas", false);
  UntilMarketItems(*a, 2);
  std::vector<std::string> left;
  for (const json& m : server.Store().Markets("1")) left.push_back(m["market_id"]);
  EXPECT_THAT(left, ::testing::UnorderedElementsAre(expensive, shortfall));
  EXPECT_EQ(a->Quit(), 0);
}

}  // namespace
