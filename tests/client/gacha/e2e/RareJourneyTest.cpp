// The paid rare pack driven through the client binary, the sandbox store and the reference
// server: a purchase confirmed to the store only after its draw, a purchase whose draw fails
// drawn again at the next start with its pack's count, the store's refusals, and a store that
// is not available.
#include <atomic>
#include <chrono>
#include <memory>
#include <regex>

#include "GachaJourneyTestSupport.h"
#include "tests/support/Gate.h"

using namespace GachaJourney;
using Corvel::Testing::Gate;
using Corvel::Testing::OpenAtExit;

namespace {

class RareJourneyTest : public GachaJourneyTest {
 protected:
  // The tabs answer taps only once the screen has the user's holdings, which a fresh start
  // fetches first: the tab is tapped again until the rare packs show, for at most a minute.
  void OpenRareTab(AutomationProcess& app) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      Tap(app, "ref", "GachaInitializer.g2OpenButton");
      const json shown = app.Send({{"op", "until"}, {"label", "4枚パック"}, {"max_frames", 30}});
      if (shown.value("ok", false)) return;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the rare tab did not open: " << shown.dump();
    }
  }
  // The purchase record as the app saved it: {"products":[{"receipt":...},...]}.
  json PurchaseRecord() const {
    const std::string text = SavedValue("PurchaseProducts");
    return text == "<absent>" ? json::object() : json::parse(text);
  }
  static std::vector<std::string> Unfinished(AutomationProcess& app) {
    std::vector<std::string> ids;
    const json state = Store(app);
    for (const auto& p : state["unfinished"]) ids.push_back(p["product_id"].get<std::string>());
    return ids;
  }
};

TEST_F(RareJourneyTest, AFourCardPackIsRecordedDrawnAndConfirmedToTheStoreOnlyAfterTheDraw) {
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  // The server holds the draw until the test has looked at the store.
  auto gate = std::make_shared<Gate>();
  const OpenAtExit openAtExit{gate};
  auto reached = std::make_shared<std::atomic<bool>>(false);
  server.SetCheckpoint([gate, reached](std::string_view step) {
    if (step != "gacha draw: drawn") return;
    *reached = true;
    gate->Wait();
  });
  Tap(*app, "label", "4枚パック");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!*reached && std::chrono::steady_clock::now() < deadline) {
    Ok(*app, {{"op", "step"}, {"frames", 2}});
  }
  ASSERT_TRUE(*reached);
  EXPECT_THAT(Unfinished(*app), ::testing::ElementsAre("com.tolvarin.rare.4mai"))
      << "paid, recorded, not yet confirmed while the draw is in flight";
  gate->Open();
  std::vector<std::string> states = RevealAll(*app);
  server.SetCheckpoint({});
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(4)));
  EXPECT_EQ(ServerCalls("count=4&series_id=rare"), 1);
  EXPECT_TRUE(Unfinished(*app).empty()) << "confirmed once the cards were drawn";
  EXPECT_EQ(app->Quit(), 0);
  json record = PurchaseRecord();
  ASSERT_EQ(record["products"].size(), 1u) << record.dump();
  EXPECT_THAT(record["products"][0]["receipt"].get<std::string>(),
              ::testing::HasSubstr("com.tolvarin.and.rare.4mai"));
  EXPECT_THAT(SavedValue("PurchaseProductsHash"), ::testing::MatchesRegex("[0-9A-F]{64}"));
}

TEST_F(RareJourneyTest, APurchaseWhoseDrawFailsIsDrawnAtTheNextStartWithItsPacksCount) {
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  server.SetCheckpoint([](std::string_view step) {
    if (step == "gacha draw: drawn") throw std::runtime_error("injected failure");
  });
  Tap(*app, "label", "4枚パック");
  AcknowledgePopup(*app, ServerFailedMessage());
  AcknowledgePopup(*app, "エラーが発生しました。");
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha", "OverlayMenu"));
  EXPECT_THAT(Unfinished(*app), ::testing::ElementsAre("com.tolvarin.rare.4mai"));
  EXPECT_EQ(ServerHoldings().size(), 0u);
  EXPECT_EQ(app->Quit(), 0);
  server.SetCheckpoint({});

  // The next start: the store delivers the purchase when the gacha screen initializes it, and it
  // is drawn without a tap, four cards.
  app = Launch();
  Until(*app, "ref", "LoginPresenterContext.tapObject");
  Ok(*app, {{"op", "press"}, {"x", 375}, {"y", 300}});
  Until(*app, "label", "ガチャ");
  Tap(*app, "label", "ガチャ");
  std::vector<std::string> states = RevealAll(*app);
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(4)));
  EXPECT_EQ(ServerHoldings().size(), 4u);
  EXPECT_EQ(ServerCalls("count=4&series_id=rare"), 2) << "the failed draw and the one now";
  EXPECT_TRUE(Unfinished(*app).empty());
  EXPECT_EQ(app->Quit(), 0);
  EXPECT_EQ(PurchaseRecord()["products"].size(), 1u) << "one purchase, recorded once";
}

TEST_F(RareJourneyTest, TheStoresRefusalsSpeakAsTheStoreSaid) {
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  Store(*app, {{"next", "user_cancelled"}});
  Tap(*app, "label", "1枚パック");
  AcknowledgePopup(*app, "購入をキャンセルしました。");
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha", "OverlayMenu"));

  // A duplicate transaction says nothing.
  Store(*app, {{"next", "duplicate_transaction"}});
  Tap(*app, "label", "1枚パック");
  Ok(*app, {{"op", "step"}, {"frames", 120}});
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha", "OverlayMenu"));

  // An unknown reason: one error line with the store's code and message, then one popup.
  LogLines(*app, "");
  Store(*app, {{"next", "unknown"}});
  Tap(*app, "label", "1枚パック");
  AcknowledgePopup(*app, "購入に失敗しました。");
  std::vector<std::string> lines = LogLines(*app, "Purchase of ");
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], ::testing::StartsWith(
                            "error: Purchase of 'com.tolvarin.rare.1mai' failed (Reason-unknown; "
                            "StoreError-"));
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(.*StoreError-[^;)]+\): '.+')"))) << lines[0];
  EXPECT_EQ(ServerCalls("&series_id=rare"), 0);
  EXPECT_EQ(app->Quit(), 0);
  EXPECT_EQ(SavedValue("PurchaseProducts"), "<absent>");
}

TEST_F(RareJourneyTest, APackTappedWhenTheStoreFailedToInitializeSaysPurchasesAreNotAvailable) {
  auto app = Launch();
  SignUpToTutorial(*app);
  EXPECT_EQ(app->Quit(), 0);
  MarkFirstDrawMade();
  // Today's login bonus taken beforehand: its popup would otherwise come over the gacha screen
  // and, when closed, lead back to home.
  server.Store().LoginBonus(token);
  app = Launch();
  Store(*app, {{"init", "purchasing_unavailable"}});
  Until(*app, "ref", "LoginPresenterContext.tapObject");
  Ok(*app, {{"op", "press"}, {"x", 375}, {"y", 300}});
  Until(*app, "label", "ガチャ");
  Tap(*app, "label", "ガチャ");
  AcknowledgePopup(*app, "端末の購入が許可されていません。");
  OpenRareTab(*app);
  Tap(*app, "label", "7枚パック");
  AcknowledgePopup(*app, "ただいま購入できません。\nしばらくしてからもう一度お試しください。");
  EXPECT_EQ(ServerCalls("&series_id=rare"), 0);
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
