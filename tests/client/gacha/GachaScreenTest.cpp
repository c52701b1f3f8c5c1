// The gacha screen and the coin pack over the reference server: the rate texts, the holdings
// fetch, the tabs, and the coin draws with their confirmation, refusals and failures.
#include <algorithm>

#include "GachaTestSupport.h"
#include "client/api/records/GachaInfoResponse.h"
#include "client/gacha/CoinGacha.h"
#include "platform/ui/Image.h"

using Corvel::Domain::Gacha::CoinGacha;
using Corvel::Scripts::Data::Response::GachaInfoResponse;

using namespace GachaTest;

namespace {

// Tests the client's gacha screen and coin pack, mostly by tapping through the real input path
// while an in-process server answers and logs requests. One plain test checks the rate text
// formatter alone; the fixture tests sign in a guest, load the screen, then compare what it shows
// with the server's store and log. Two balances are in play: the session's user record, which
// decides whether a purchase is offered, and the server's own, which a draw reduces. The order
// matters: session coins, holdings and server failures have to be set before the load or tap that
// reads them.
struct RateCase {
  const char* name;
  const char* answer;
  const char* text;
};

TEST(GachaRateText, IsBuiltFromTheAnswerByteForByte) {
  // The rates are JSON strings and are printed unchanged, so "0.50" and "07" keep their zeros.
  // Rarity counts from 0 and the text adds one: rarity 3 gives 星4, rarity 0 gives 星1. An empty
  // card list and a missing one both end right after the list heading, and markup in a display
  // name is not escaped.
  const RateCase cases[] = {
      {"no cards",
       R"({"status":"OK","data":{"rate1":"70","rate2":"20","rate3":"8","rate4":"2","cards":[]}})",
       "● 各レア度別排出確率\n星1: 70%\n星2: 20%\n星3: 8%\n星4: 2%\n\n● "
       "排出キャラクター名称一覧\n"},
      {"no cards member",
       R"({"status":"OK","data":{"rate1":"0","rate2":"60","rate3":"30","rate4":"10"}})",
       "● 各レア度別排出確率\n星1: 0%\n星2: 60%\n星3: 30%\n星4: 10%\n\n● "
       "排出キャラクター名称一覧\n"},
      {"rates as written, stars counted from one, cards in the order received",
       R"({"status":"OK","data":{"rate1":"12.5","rate2":"0.50","rate3":"07","rate4":"80",
           "cards":[{"id":"9","display_name":"山田 太郎","rarity":3},
                    {"id":"2","display_name":"佐藤 <b>次郎</b>","rarity":0},
                    {"id":"5","display_name":"鈴木","rarity":1}]}})",
       "● 各レア度別排出確率\n星1: 12.5%\n星2: 0.50%\n星3: 07%\n星4: 80%\n\n● "
       "排出キャラクター名称一覧\n"
       "山田 太郎(星4)\n佐藤 <b>次郎</b>(星1)\n鈴木(星2)\n"},
  };
  for (const RateCase& c : cases) {
    auto decoded = Corvel::Scripts::Data::Decode<GachaInfoResponse>(c.answer);
    // Stops the test on a failed decode, since the next line dereferences the decoded value.
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.Error();
    EXPECT_EQ(GachaInitializer::BuildInfoText(*decoded.Value().Data()), c.text) << c.name;
  }
}

class GachaScreenTest : public GachaTest::GachaScreensTest {
 protected:
  GachaInitializer* Initializer() const { return engine->FindComponent<GachaInitializer>(); }
  float TabAlpha(const std::string& tab) const {
    return Find("gacha/Canvas/Tabs/" + tab)->GetComponent<Platform::Image>()->Color().a;
  }
  // The window argument is "CoinInfo" or "RareInfo". The text is read even while that window is
  // hidden, which lets the tests check it without opening it.
  std::string RateText(const std::string& window) const {
    return TextOf("gacha/Canvas/" + window + "/Window/Scroll/Text");
  }
  // Builds the expectation from the server's own store, through the same decoder and formatter the
  // client has. A match therefore proves that the right series reached the right window; the exact
  // wording is covered by GachaRateText.
  std::string ExpectedRateText(const std::string& series) {
    nlohmann::json answer = {{"status", "OK"}, {"data", server.Store().GachaInfo(series)}};
    auto decoded = Corvel::Scripts::Data::Decode<GachaInfoResponse>(answer.dump());
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
    EXPECT_TRUE(decoded) << decoded.Error();
    return decoded ? GachaInitializer::BuildInfoText(*decoded.Value().Data()) : "";
  }
  static constexpr const char* Draw1 = "gacha/Canvas/CoinPage/Draw1";
  static constexpr const char* Draw10 = "gacha/Canvas/CoinPage/Draw10";
};

TEST_F(GachaScreenTest, OpensOnTheCoinPageFetchesNoHoldingsItHasAndFillsBothRateWindows) {
  PrepareNewUser();
  // Preparation asked for the new user's holdings.
  const int holdingFetches = ServerCallsOnceLogged("/holding_cards", 1);
  ASSERT_GE(holdingFetches, 1);
  // A session that holds cards: the screen does not ask for them again.
  GameManager::Instance()->SetHoldingCardList(
      {std::make_shared<Corvel::Scripts::Data::Entity::HoldingCard>()});
  OpenGacha();
  EXPECT_EQ(ServerCalls("/holding_cards"), holdingFetches);
  EXPECT_EQ(Initializer()->CurrentWindow(), 1);
  EXPECT_TRUE(Active("gacha/Canvas/CoinPage"));
  EXPECT_FALSE(Active("gacha/Canvas/RarePage"));
  EXPECT_FALSE(Active("gacha/Canvas/CoinInfo"));
  EXPECT_FALSE(Active("gacha/Canvas/RareInfo"));
  EXPECT_EQ(TabAlpha("CoinTab"), 1.0f);
  EXPECT_EQ(TabAlpha("RareTab"), 0.0f);

  // OpenGacha waits only for IsReady, and the rate answers may arrive later, so the placeholder
  // has to be gone before the texts are compared.
  ASSERT_TRUE(StepUntil([&] { return RateText("CoinInfo") != "読み込み中…"; }));
  ASSERT_TRUE(StepUntil([&] { return RateText("RareInfo") != "読み込み中…"; }));
  EXPECT_EQ(RateText("CoinInfo"), ExpectedRateText("coin"));
  EXPECT_EQ(RateText("RareInfo"), ExpectedRateText("rare"));
  // Each series is asked once. The server logs a request after its answer has gone out, so its
  // log tells which answer was finished first, not which request was sent first.
  std::vector<std::string> infos;
  ASSERT_TRUE(StepUntil([&] {
    // LogLines returns the whole log at each poll, so without this the same lines would be counted
    // again.
    infos.clear();
    for (const std::string& line : server.LogLines()) {
      if (line.find("/gacha/info") != std::string::npos) infos.push_back(line);
    }
    return infos.size() >= 2;
  }));
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(std::count_if(infos.begin(), infos.end(),
                          [](const std::string& l) { return l.find("series_id=rare") != std::string::npos; }),
            1);
  EXPECT_EQ(std::count_if(infos.begin(), infos.end(),
                          [](const std::string& l) { return l.find("series_id=coin") != std::string::npos; }),
            1);

  // The tabs switch pages and highlights; the rate windows open from the info buttons.
  TapButton("gacha/Canvas/Tabs/RareTab");
  EXPECT_FALSE(Active("gacha/Canvas/CoinPage"));
  EXPECT_TRUE(Active("gacha/Canvas/RarePage"));
  EXPECT_EQ(TabAlpha("CoinTab"), 0.0f);
  EXPECT_EQ(TabAlpha("RareTab"), 1.0f);
  // CurrentWindow stays 1 although RarePage is now the visible page, so it does not tell which tab
  // is selected.
  EXPECT_EQ(Initializer()->CurrentWindow(), 1);
  TapButton("gacha/Canvas/Tabs/CoinTab");
  EXPECT_TRUE(Active("gacha/Canvas/CoinPage"));
  TapButton("gacha/Canvas/CoinPage/InfoButton");
  EXPECT_TRUE(Active("gacha/Canvas/CoinInfo"));
  Step(15);
  TapButton("gacha/Canvas/CoinInfo/Window/CloseButton");
  EXPECT_FALSE(Active("gacha/Canvas/CoinInfo"));
}

TEST_F(GachaScreenTest, AnEmptySessionFetchesTheHoldingsBeforeWiringTheTabs) {
  PrepareNewUser();
  GameManager::Instance()->SetHoldingCardList({});
  // Waits until preparation's own fetch is in the log. Logged late, it would be taken for the
  // screen's fetch below.
  const int holdingFetches = ServerCallsOnceLogged("/holding_cards", 1);
  OpenGacha();
  // The server logs a request after its answer has gone out.
  EXPECT_TRUE(StepUntil([&] { return ServerCalls("/holding_cards") >= holdingFetches + 1; }));
  // The wait above accepts more than one new call; this rejects a second one logged by then.
  EXPECT_EQ(ServerCalls("/holding_cards"), holdingFetches + 1);
  EXPECT_THAT(LastServerCall("/holding_cards"),
              ::testing::Not(::testing::HasSubstr("access_token")));
}

TEST_F(GachaScreenTest, AFailedHoldingsFetchShowsTheErrorAndLeavesTheTabsDead) {
  PrepareNewUser();
  GameManager::Instance()->SetHoldingCardList({});
  server.Stop();
  // Loaded by hand because OpenGacha waits for IsReady, which does not come when the fetch fails.
  engine->LoadScene("gacha", Platform::LoadSceneMode::Replace);
  engine->Frame();
  ASSERT_TRUE(StepUntil([&] { return HasScene("popup") && Active("popup/Canvas/Window"); }));
  EXPECT_THAT(PopupText(), ::testing::HasSubstr("127.0.0.1"));
  EXPECT_FALSE(Initializer()->IsReady());
  // The pages stay hidden as the definition has them, and a tab tap changes nothing.
  ClosePopup();
  Step(5);
  Tap("gacha/Canvas/Tabs/RareTab");
  // A screen that opens normally sets this alpha to 0, so 1 means initialization never reached the
  // tabs. A working tap would also give 1, so it is the hidden RarePage below that shows the tap
  // did nothing.
  EXPECT_EQ(TabAlpha("RareTab"), 1.0f) << "the definition's highlight, untouched";
  EXPECT_FALSE(Active("gacha/Canvas/CoinPage"));
  EXPECT_FALSE(Active("gacha/Canvas/RarePage"));
  EXPECT_EQ(RateText("RareInfo"), "読み込み中…");
}

struct BalanceCase {
  int coins;
  const char* button;
  bool allowed;
};

TEST_F(GachaScreenTest, TheBalanceDecidesBetweenTheConfirmationAndTheNotEnoughPopup) {
  PrepareNewUser();
  OpenGacha();
  // Each price is tried at its exact amount and one coin below: 10 and 9 for one card, 100 and 99
  // for ten. Only the session's record changes, so a refusal here is the client's decision, not
  // the server's.
  const BalanceCase cases[] = {
      {10, Draw1, true}, {9, Draw1, false}, {100, Draw10, true}, {99, Draw10, false}};
  for (const BalanceCase& c : cases) {
    SessionCoins(c.coins);
    TapButton(c.button);
    if (c.allowed) {
      ASSERT_TRUE(UntilConfirm()) << c.coins;
      ChooseOption(2);
      // The dialog must be gone before the next case, which may check that no confirm scene
      // exists.
      ASSERT_TRUE(StepUntil([&] { return !HasScene("confirm"); })) << c.coins;
    } else {
      ASSERT_TRUE(UntilPopup(CoinGacha::NotEnoughCoinsMessage)) << c.coins;
      EXPECT_FALSE(HasScene("confirm")) << c.coins;
      ClosePopup();
      ASSERT_TRUE(StepUntil([&] { return !HasScene("popup"); })) << c.coins;
    }
    EXPECT_TRUE(Interactable(c.button)) << c.coins;
    // Declining and being refused both have to release the lock, or the next tap would find it
    // held.
    EXPECT_FALSE(engine->FindComponent<CoinGacha>()->GachaLock()) << c.coins;
  }
  // The question mark limits the match to draws; the rate requests have "/gacha/info" in their
  // path.
  EXPECT_EQ(ServerCalls("/api/gacha?"), 0) << "no draw was requested";
}

TEST_F(GachaScreenTest, TenCardsAskFirstThenDrawAndTheResultScreenFollows) {
  PrepareNewUser();
  OpenGacha();
  TapButton(Draw10);
  EXPECT_FALSE(Interactable(Draw10));
  ASSERT_TRUE(UntilConfirm());
  EXPECT_EQ(ConfirmTitle(), "購入確認");
  EXPECT_EQ(ConfirmMessage(), "カードを10枚購入を実行します。よろしいですか？");
  EXPECT_THAT(ConfirmOptions(), ::testing::ElementsAre("購入する(100コイン)", "いいえ"));
  // Another tap while the dialog is open does nothing visible.
  Tap(Draw10);
  Step(90);
  // No second dialog waits behind the open one.
  EXPECT_EQ(engine->FindComponent<Quivo::Core::Confirm::ConfirmWindowManager>()->QueuedCount(), 0u);
  EXPECT_FALSE(Interactable(Draw10));
  EXPECT_TRUE(Interactable(Draw1));

  ChooseOption(1);
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("gacha_result"); }));
  EXPECT_THAT(LastServerCall("/api/gacha?"), ::testing::HasSubstr("count=10"));
  EXPECT_THAT(LastServerCall("/api/gacha?"), ::testing::HasSubstr("series_id=coin"));
  EXPECT_EQ(GachaResultManager::Instance()->GettingCard().size(), 10u);
  EXPECT_EQ(server.Store().OwnUser(token)["coin"], 200) << "300 at the start, 100 paid";
}

TEST_F(GachaScreenTest, DecliningTheTenCardDrawFreesItsButtonAndLeavesTheOther) {
  PrepareNewUser();
  OpenGacha();
  TapButton(Draw10);
  ASSERT_TRUE(UntilConfirm());
  ChooseOption(2);
  // Checked before any further frame is awaited: the choice itself frees the button, not the
  // closing of the dialog.
  EXPECT_TRUE(Interactable(Draw10));
  EXPECT_TRUE(Interactable(Draw1));
  ASSERT_TRUE(StepUntil([&] { return !HasScene("confirm"); }));
  // Leaves time for a stray draw to reach the log or change the scene.
  Step(120);
  EXPECT_EQ(ServerCalls("/api/gacha?"), 0);
  EXPECT_TRUE(OnlyScene("gacha"));
}

TEST_F(GachaScreenTest, AFailedDrawShowsTheServerPopupThenTheErrorAndStaysOnTheScreen) {
  PrepareNewUser();
  OpenGacha();
  // Makes the server throw in the middle of the draw, after the purchase has been confirmed.
  server.SetCheckpoint([](std::string_view step) {
    if (step == "gacha draw: drawn") throw std::runtime_error("injected failure");
  });
  TapButton(Draw1);
  ASSERT_TRUE(UntilConfirm());
  ChooseOption(1);
  EXPECT_TRUE(Interactable(Draw1)) << "interactable again while the draw is in flight";
  // Closes each popup as it appears and keeps running for the full count, so a third popup would
  // show up in the list. The request layer's message comes first, then the screen's own.
  std::vector<std::string> popups = PopupsWithin(3000);
  EXPECT_THAT(popups, ::testing::ElementsAre(ServerFailed(), "エラーが発生しました。"));
  EXPECT_TRUE(OnlyScene("gacha"));
}

TEST_F(GachaScreenTest, EnabledTwiceOneTapRunsThePurchaseTwice) {
  PrepareNewUser();
  OpenGacha();
  CoinGacha* coin = engine->FindComponent<CoinGacha>();
  // Disabling does not undo the first enabling, so from here one tap runs the purchase twice.
  coin->SetEnabled(false);
  coin->SetEnabled(true);
  // With 5 coins neither run can pay. A refusal does not keep the lock, so the second run gets as
  // far as its own popup.
  SessionCoins(5);
  TapButton(Draw1);
  std::vector<std::string> popups = PopupsWithin(600);
  EXPECT_THAT(popups, ::testing::ElementsAre(CoinGacha::NotEnoughCoinsMessage,
                                             CoinGacha::NotEnoughCoinsMessage));

  // With enough coins the first run holds the lock while its dialog is open, and the second run
  // ends there without queueing another dialog.
  SessionCoins(300);
  TapButton(Draw1);
  ASSERT_TRUE(UntilConfirm());
  Step(90);
  EXPECT_EQ(engine->FindComponent<Quivo::Core::Confirm::ConfirmWindowManager>()->QueuedCount(), 0u)
      << "the second run found the lock";
  EXPECT_TRUE(coin->GachaLock());
}

}  // namespace
