// The three market screens in process over the reference server: what the list and the windows
// show, that the windows act only on the listing they show, that lists built more than once are
// never doubled or mixed, and the listing screen's price rule as the user meets it.
#include "MarketTestSupport.h"
#include "client/cards/CardManager.h"
#include "client/market/MarketListingInitializer.h"
#include "client/market/MarketPresenter.h"

using Corvel::Application::MarketListingInitializer;
using Corvel::Application::Manager::CardManager;
using Corvel::Application::Manager::GameManager;
using Corvel::Scripts::Presentation::Presenter::Market::MarketPresenter;

namespace {

// Drives the market screens frame by frame and checks them from two sides: the texts and buttons
// on screen, and the server's store and access log. A test first puts users, draws and listings
// into the store, then loads a scene, steps until its list is filled, taps, and reads the outcome.
// Listings are told apart by price, so the prices within a test must differ. Card names and stars
// come from the shared CardManager, whose catalogue must be loaded before they can be looked up.
class MarketScreens : public MarketTest::MarketScreensTest {
 protected:
  // The display name of the catalogue card of a listing or holding.
  std::string CardName(const std::string& cardId) {
    auto card = CardManager::Instance().GetCard(cardId);
    return card ? card->DisplayName() : std::string();
  }
  // Stars are the rarity plus one, so rarity 0 gives one star, and a result of 0 means that the
  // catalogue has no such card.
  int CardStars(const std::string& cardId) {
    auto card = CardManager::Instance().GetCard(cardId);
    return card ? card->Rarity() + 1 : 0;
  }
  void OpenMarket(std::size_t items) {
    Open("market", "market/Canvas/List");
    // The right number of items is not enough: the last one must also have its price text, or a
    // test could read a row that is not filled yet. An expected count of 0 skips that check,
    // because back() must not be called on an empty list.
    ASSERT_TRUE(StepUntil([&] {
      auto list = Items("market");
      return list.size() == items &&
             (items == 0 || !ItemText(list.back(), "CardPriceText").empty());
    })) << Items("market").size();
  }
  // Taps the picture of the market list's item with this price.
  void OpenWindowFor(int price) {
    // The first item whose price text matches exactly is tapped. A failed assertion in here ends
    // only this helper, and the calling test goes on.
    for (Platform::GameObject* item : Items("market")) {
      if (ItemText(item, "CardPriceText") == std::to_string(price)) {
        TapObject(item->FindChild("RawImage"));
        ASSERT_TRUE(Active("market/Canvas/BuyWindow"));
        return;
      }
    }
    FAIL() << "no listing for " << price;
  }
  std::string Window(const std::string& part) const {
    return TextOf("market/Canvas/BuyWindow/Window/" + part);
  }
};

TEST_F(MarketScreens, TheListShowsPictureNameWithStarsAndPriceInTheServersOrder) {
  std::string seller = OtherUser();
  // List takes its index from a fresh holdings answer, while the expected cards come from this
  // earlier one. The test therefore relies on a listed card keeping its place among the holdings.
  auto holdings = Holdings(UserId(seller));
  List(seller, 120, 0);
  List(seller, 9999, 1);
  PreparedUser();
  OpenMarket(2);
  auto items = Items("market");
  // Newest first, as the server sends them.
  struct Row {
    std::size_t item;
    int holding;
    const char* price;
  } rows[] = {{0, 1, "9999"}, {1, 0, "120"}};
  // The holding is the index given to List: item 0 is the later listing, made from holding 1 at
  // 9999, and item 1 is the earlier one, made from holding 0 at 120.
  for (const Row& r : rows) {
    std::string cardId = holdings[r.holding]["card_id"];
    EXPECT_EQ(ItemText(items[r.item], "CardNameText"),
              CardName(cardId) + "(星" + std::to_string(CardStars(cardId)) + ")");
    EXPECT_EQ(ItemText(items[r.item], "CardPriceText"), r.price);
    auto* picture = items[r.item]->FindChild("RawImage")->GetComponent<Platform::RawImage>();
    ASSERT_TRUE(picture->Texture());
    EXPECT_EQ(picture->Texture()->Width(), 654);
  }
  EXPECT_FALSE(Active("market/Canvas/EmptyNote"));
}

TEST_F(MarketScreens, ThePurchaseWindowSetsThePriceAgainstTheCoins) {
  std::string seller = OtherUser();
  std::string token = PreparedUser();  // one draw of ten: 200 coins left
  const int coins = Coins(token);
  // The literal results in the table rest on this amount: 200 - 200 = 0, 200 - 201 = -1 and 200 -
  // 5 = 195. With another balance the cases would mean nothing, so the test stops here.
  ASSERT_EQ(coins, 200);
  List(seller, coins, 0);
  List(seller, coins + 1, 1);
  List(token, 5, 0);
  OpenMarket(3);
  struct Case {
    const char* what;
    int price;
    const char* newCoin;
    bool buyShown, buyInteractable, withdrawShown, shortageShown;
  } cases[] = {
      {"the price equals the coins", coins, "0", true, true, false, false},
      {"one coin more than the user has", coins + 1, "-1", true, false, false, true},
      {"the user's own listing", 5, "195", false, false, true, false},
  };
  for (const Case& c : cases) {
    OpenWindowFor(c.price);
    EXPECT_EQ(Window("PriceRow/Value"), std::to_string(c.price)) << c.what;
    EXPECT_EQ(Window("BuyerRows/CoinRow/Value"), std::to_string(coins)) << c.what;
    EXPECT_EQ(Window("BuyerRows/AfterRow/Value"), c.newCoin) << c.what;
    EXPECT_EQ(Active("market/Canvas/BuyWindow/Window/PurchaseButton"), c.buyShown) << c.what;
    // A hidden purchase button is not asked whether it can be pressed, so the buyInteractable
    // value of the user's own listing is not compared.
    if (c.buyShown) {
      EXPECT_EQ(Interactable("market/Canvas/BuyWindow/Window/PurchaseButton"), c.buyInteractable)
          << c.what;
    }
    EXPECT_EQ(Active("market/Canvas/BuyWindow/Window/WithdrawButton"), c.withdrawShown) << c.what;
    EXPECT_EQ(Active("market/Canvas/BuyWindow/Window/Shortage"), c.shortageShown) << c.what;
    // The window has to close before the next case, since one left open would already satisfy the
    // check in OpenWindowFor.
    Tap("market/Canvas/BuyWindow/Window/BackButton");
    EXPECT_FALSE(Active("market/Canvas/BuyWindow")) << c.what;
  }
}

TEST_F(MarketScreens, BuyingAfterOpeningAnotherListingBuysOnlyTheOneShown) {
  std::string seller = OtherUser();
  auto holdings = Holdings(UserId(seller));
  std::string first = List(seller, 30, 0);
  std::string second = List(seller, 40, 1);
  std::string token = PreparedUser();
  const int sellerCoins = Coins(seller);
  OpenMarket(2);
  // Opening and closing the listing at 30 first gives the window an earlier listing to remember.
  // The purchase made later from the window for 40 must not fall back to it.
  OpenWindowFor(30);
  // The window writes stars as " (★3)" where the list writes "(星3)", so the two need separate
  // expected texts.
  EXPECT_EQ(Window("CardName"), CardName(holdings[0]["card_id"]) + " (★" +
                                    std::to_string(CardStars(holdings[0]["card_id"])) + ")");
  Tap("market/Canvas/BuyWindow/Window/BackButton");
  OpenWindowFor(40);
  Tap("market/Canvas/BuyWindow/Window/PurchaseButton");
  EXPECT_FALSE(Interactable("market/Canvas/BuyWindow/Window/PurchaseButton"))
      << "not pressable while the purchase is on its way";
  ASSERT_TRUE(UntilPopup(MarketPresenter::PurchasedMessage));
  // The popup can appear before the request is logged, so wait for the line first and compare the
  // exact count afterwards.
  EXPECT_TRUE(UntilServerCalls("/api/user/buy/market/", 1));
  EXPECT_EQ(ServerCalls("/api/user/buy/market/"), 1);
  // The "?" marks the end of the id in the request, so a listing with id 1 is not mistaken for one
  // with id 12.
  EXPECT_EQ(ServerCalls("/api/user/buy/market/" + second + "?"), 1);
  // The buyer had 200 coins after one draw, and 200 - 40 = 160. The seller gains the full 40.
  EXPECT_EQ(Coins(token), 160);
  EXPECT_EQ(Coins(seller), sellerCoins + 40);
  bool inCollection = false;
  for (auto& h : Holdings(UserId(token))) inCollection |= h["card_id"] == holdings[1]["card_id"];
  EXPECT_TRUE(inCollection);
  Acknowledge();
  // The user and holdings refresh, then the market again with the overlay, the sold one gone.
  ASSERT_TRUE(StepUntil(
      [&] { return HasScene("OverlayMenu") && HasScene("market") && !HasScene("loading"); }));
  EXPECT_EQ(GameManager::Instance()->LoginUser()->Coin(), 160);
  OpenMarket(1);
  EXPECT_EQ(ItemText(Items("market")[0], "CardPriceText"), "30");
  // One purchase call in total, and that one for the second listing, already rules out a purchase
  // of the first, so its id needs no check of its own.
  static_cast<void>(first);
}

// Both windows that withdraw a listing act only on the listing they show.
TEST_F(MarketScreens, AWithdrawalAfterOpeningAnotherListingWithdrawsOnlyTheOneShown) {
  // Each row names the paths and the closing message of one screen, so the same steps run on the
  // market's purchase window and on the window of the user's own listings.
  struct Case {
    const char* screen;
    const char* window;
    const char* withdraw;
    const char* close;
    const char* message;
  } cases[] = {
      {"market", "market/Canvas/BuyWindow", "market/Canvas/BuyWindow/Window/WithdrawButton",
       "market/Canvas/BuyWindow/Window/BackButton", MarketPresenter::WithdrawnMessage},
      {"market_item", "market_item/Canvas/ListingWindow",
       "market_item/Canvas/ListingWindow/Window/WithdrawButton",
       "market_item/Canvas/ListingWindow/Window/BackButton", "出品を取り消しました。"},
  };
  std::string token = PreparedUser();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    std::string first = List(token, 11, 0);
    std::string second = List(token, 22, 1);
    // The log runs on through both rounds, so calls are compared with a starting count: the second
    // round begins with the withdrawal of the first already logged.
    const int before = ServerCalls("/api/delete/market/");
    // Listing ids can come back once withdrawn: count from here.
    const int secondBefore = ServerCalls("/api/delete/market/" + second + "?");
    const int firstBefore = ServerCalls("/api/delete/market/" + first + "?");
    std::string screen = c.screen;
    Open(screen, screen + "/Canvas/List");
    ASSERT_TRUE(StepUntil([&] {
      auto list = Items(screen);
      // The two screens name the price label of an item differently. Asking for the wrong name
      // would give an empty text and the wait would not end in success.
      const char* price = screen == "market" ? "CardPriceText" : "PriceText";
      return list.size() == 2 && !ItemText(list[1], price).empty();
    }));
    auto items = Items(screen);
    // The newest listing comes first in both lists.
    TapObject(screen == "market" ? items[1]->FindChild("RawImage") : items[1]);
    ASSERT_TRUE(Active(c.window));
    Tap(c.close);
    ASSERT_FALSE(Active(c.window));
    // The item pointers read before the first tap are used again, which relies on the list not
    // being rebuilt when a window opens or closes. Item 0 is the listing at 22, the one that must
    // be withdrawn.
    TapObject(screen == "market" ? items[0]->FindChild("RawImage") : items[0]);
    Tap(c.withdraw);
    ASSERT_TRUE(UntilPopup(c.message));
    // The server logs a request after its answer has gone out.
    EXPECT_TRUE(UntilServerCalls("/api/delete/market/", before + 1));
    EXPECT_EQ(ServerCalls("/api/delete/market/"), before + 1);
    EXPECT_EQ(ServerCalls("/api/delete/market/" + second + "?"), secondBefore + 1);
    EXPECT_EQ(ServerCalls("/api/delete/market/" + first + "?"), firstBefore);
    Acknowledge();
    // Both screens lead to the market after a withdrawal, so the same wait serves both rows.
    ASSERT_TRUE(StepUntil([&] { return HasScene("market") && HasScene("OverlayMenu"); }));
    // Clean up the first for the next case.
    server.Store().DeleteMarket(token, first);
  }
}

TEST_F(MarketScreens, AnOwnListingsListBuiltAgainWhenTheCatalogueArrivesIsNeverDoubled) {
  std::string token = PreparedUser(1, false);
  List(token, 11, 0);
  List(token, 22, 1);
  List(token, 33, 2);
  // With cards already in the catalogue the list could be complete at its first build, and the
  // second build that this test is about would not be exercised.
  ASSERT_TRUE(CardManager::Instance().CardList()->empty());
  // The scene is loaded directly because Open steps frames before it returns, and the item count
  // has to be watched from the start.
  engine->LoadScene("market_item", Platform::LoadSceneMode::Replace);
  std::size_t most = 0;
  bool named = false;
  StepUntil([&] {
    // The highest count is kept while waiting, since a doubled list could be trimmed again before
    // the final check and go unnoticed.
    most = std::max(most, Items("market_item").size());
    auto items = Items("market_item");
    named = items.size() == 3 && !CardManager::Instance().CardList()->empty() &&
            !ItemText(items[0], "Stars").empty();
    return named;
  });
  EXPECT_TRUE(named) << "built with the catalogue's cards";
  EXPECT_EQ(most, 3u) << "never more items than listings";
  // Further frames give a late second build the chance to show up as extra items.
  Step(30);
  EXPECT_EQ(Items("market_item").size(), 3u);
  EXPECT_EQ(ItemText(Items("market_item")[0], "PriceText"), "33");
}

TEST_F(MarketScreens, AHeldCardsListBuiltAgainWhenTheCatalogueArrivesIsNeverDoubled) {
  PreparedUser(1, false);
  ASSERT_TRUE(CardManager::Instance().CardList()->empty());
  engine->LoadScene("market_listing", Platform::LoadSceneMode::Replace);
  std::size_t most = 0;
  bool done = StepUntil([&] {
    auto items = Items("market_listing");
    most = std::max(most, items.size());
    // One draw gives ten holdings. The full count alone may come from a build without the
    // catalogue, so the wait also asks for loaded cards and for stars on each item.
    if (items.size() != 10 || CardManager::Instance().CardList()->empty()) return false;
    for (auto* item : items) {
      if (ItemText(item, "Stars").empty()) return false;
    }
    return true;
  });
  EXPECT_TRUE(done) << "built again with the catalogue's cards";
  EXPECT_LE(most, 10u) << "never more items than holdings";
  Step(30);
  EXPECT_EQ(Items("market_listing").size(), 10u);
}

TEST_F(MarketScreens, ASortPressedWhileTheHoldingsArriveOrTheListIsBuiltLeavesOneList) {
  PreparedUser(2);  // twenty holdings
  // ServerCalls counts from the start of the log, so this keeps requests logged before the scene
  // loads out of the later total.
  const int holdingsBefore = ServerCalls("/holding_cards");
  engine->LoadScene("market_listing", Platform::LoadSceneMode::Replace);
  // Waits only for the button to exist, not for the items, so that the first tap can come before
  // the holdings.
  ASSERT_TRUE(StepUntil([&] { return Find("market_listing/Canvas/Sort/GetButton") != nullptr; }));
  // Before the holdings have arrived, then twice while the list is being built.
  Tap("market_listing/Canvas/Sort/GetButton");
  std::size_t most = 0;
  auto watch = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // The count is taken before each step, so the result of the last frame is left to the next
      // call or to the size check at the end.
      most = std::max(most, Items("market_listing").size());
      engine->Frame();
    }
  };
  ASSERT_TRUE(StepUntil([&] { return Items("market_listing").size() >= 3; }));
  // At one item a frame, the 5 and 3 frames watched after the next two taps are too few for twenty
  // items, so each following sort interrupts a build. The last 40 frames leave room for a complete
  // one.
  Tap("market_listing/Canvas/Sort/RareButton");
  watch(5);
  Tap("market_listing/Canvas/Sort/GetButton");
  watch(3);
  Tap("market_listing/Canvas/Sort/RareButton");
  watch(40);
  EXPECT_LE(most, 20u);
  auto items = Items("market_listing");
  ASSERT_EQ(items.size(), 20u);
  // Rarity order: never more stars after fewer.
  for (std::size_t i = 1; i < items.size(); ++i) {
    // The number of stars is judged by the length of the label, so this depends on a text that
    // grows with each star.
    EXPECT_GE(ItemText(items[i - 1], "Stars").size(), ItemText(items[i], "Stars").size()) << i;
  }
  // One fetch by the session's holdings refresh and one by the screen, whatever the sorting.
  EXPECT_TRUE(UntilServerCalls("/holding_cards", holdingsBefore + 2));
  // The wait ends as soon as two more calls are logged. These extra frames let a third one appear
  // before the exact comparison.
  Step(10);
  EXPECT_EQ(ServerCalls("/holding_cards"), holdingsBefore + 2);
  // The sort in use has its button disabled and the other can be pressed, which shows that the
  // last tap decided the order.
  EXPECT_FALSE(Interactable("market_listing/Canvas/Sort/RareButton"));
  EXPECT_TRUE(Interactable("market_listing/Canvas/Sort/GetButton"));
}

TEST_F(MarketScreens, TheHeldCardsListGrowsByOneItemAFrame) {
  PreparedUser(2);  // twenty holdings
  engine->LoadScene("market_listing", Platform::LoadSceneMode::Replace);
  ASSERT_TRUE(StepUntil([&] { return Items("market_listing").size() == 1; }));
  int frames = 0;
  // The limit of 100 frames ends the loop if the list stops growing, so the test fails instead of
  // hanging.
  while (Items("market_listing").size() < 20 && frames < 100) {
    engine->Frame();
    ++frames;
    // Counting starts with one item on screen, so after frame 1 there must be two items and after
    // frame 19 all twenty.
    EXPECT_EQ(Items("market_listing").size(), static_cast<std::size_t>(frames + 1));
  }
  EXPECT_EQ(frames, 19);
}

TEST_F(MarketScreens, ThePriceRuleRefusesWithItsPopupsAndSendsNothing) {
  std::string token = PreparedUser();
  Open("market_listing", "market_listing/Canvas/List");
  ASSERT_TRUE(StepUntil([&] { return Items("market_listing").size() == 10; }));
  const std::string listing = "market_listing/Canvas/ListingWindow/Window/ListingButton";
  EXPECT_FALSE(Interactable(listing)) << "nothing chosen yet";
  TapObject(Items("market_listing")[0]);
  ASSERT_TRUE(Active("market_listing/Canvas/ListingWindow"));
  EXPECT_TRUE(Interactable(listing));

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"10000", MarketListingInitializer::PriceTooHighMessage},
      {"2147483648", MarketListingInitializer::PriceTooHighMessage},
      {"99999999999999999999", MarketListingInitializer::PriceTooHighMessage},
      {"0", MarketListingInitializer::PriceTooLowMessage},
      {"-5", MarketListingInitializer::PriceTooLowMessage},
      {"", MarketListingInitializer::PriceTooLowMessage},
      {"abc", MarketListingInitializer::PriceTooLowMessage},
      {"12.5", MarketListingInitializer::PriceTooLowMessage},
      {"-99999999999", MarketListingInitializer::PriceTooLowMessage},
  };
  // The window and the chosen card stay the same through the whole table, so each refusal must
  // leave the window usable for the next price.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TypePrice(c.text);
    Tap(listing);
    ASSERT_TRUE(UntilPopup(c.message));
    Acknowledge();
    EXPECT_TRUE(Active("market_listing/Canvas/ListingWindow")) << "the window stays open";
  }
  // Read after the whole table, so the count covers all nine refused texts.
  EXPECT_EQ(ServerCalls("/api/user/create/market"), 0);

  Tap("market_listing/Canvas/ListingWindow/Window/BackButton");
  EXPECT_FALSE(Active("market_listing/Canvas/ListingWindow"));
  // The last case left "-99999999999" in the field, so finding "0" shows that going back resets
  // the price.
  EXPECT_EQ(Find("market_listing/Canvas/ListingWindow/Window/PriceField")
                ->GetComponent<Platform::InputField>()
                ->Text(),
            "0");

  // The card is chosen again because the window was closed. The price typed next, 9999, is the
  // highest one accepted.
  TapObject(Items("market_listing")[0]);
  TypePrice("9999");
  Tap(listing);
  ASSERT_TRUE(UntilPopup(MarketListingInitializer::ListedMessage));
  // The store is asked directly, which shows that the typed text arrived as the number 9999 and
  // made exactly one listing.
  auto markets = server.Store().Markets("1");
  ASSERT_EQ(markets.size(), 1u);
  EXPECT_EQ(markets[0]["price"], 9999);
  Acknowledge();
  ASSERT_TRUE(StepUntil([&] { return HasScene("market") && HasScene("OverlayMenu"); }));
}

}  // namespace
