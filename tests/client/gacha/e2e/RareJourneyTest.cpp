// The paid rare pack driven through the client binary, the sandbox store and the reference
// server: each pack's product, count and receipt; a purchase confirmed to the store only after
// its draw; a purchase whose answer is lost (draw failed, empty answer, app killed after the
// server committed) drawn again, once; purchases the server refuses for good finished with one
// popup; the store's refusals; a tap during a purchase; a store that is not available.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <thread>

#include "GachaJourneyTestSupport.h"
#include "platform/text/PercentEncoding.h"
#include "server/Refusal.h"
#include "tests/support/Gate.h"

using namespace GachaJourney;
using Corvel::Testing::Gate;
using Corvel::Testing::OpenAtExit;

namespace {

class RareJourneyTest : public GachaJourneyTest {
 protected:
  // Taps `pack` with the server holding its draw at the last step before the commit, and steps
  // the app until the draw is held there (at most a minute of real time). Opening `gate` lets the
  // draw go on; the caller keeps an OpenAtExit on it.
  bool TapHeldAtTheDraw(AutomationProcess& app, const std::shared_ptr<Gate>& gate,
                        const std::string& pack) {
    auto reached = std::make_shared<std::atomic<bool>>(false);
    server.SetCheckpoint([gate, reached](std::string_view step) {
      if (step != "gacha draw: drawn") return;
      *reached = true;
      gate->Wait();
    });
    Tap(app, "label", pack);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!*reached && std::chrono::steady_clock::now() < deadline) {
      Ok(app, {{"op", "step"}, {"frames", 2}});
    }
    return *reached;
  }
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
  // A rare draw as the server received it (and logged it, once answered).
  struct RareCall {
    std::vector<std::string> keys;  // the query's parameter names, in the order logged
    int count = 0;
    std::string transactionId;
    json receipt;
  };
  std::vector<RareCall> RareCalls() const {
    std::vector<RareCall> calls;
    for (const std::string& line : server.LogLines()) {
      const auto at = line.find("\"GET /api/gacha?");
      if (at == std::string::npos || line.find("series_id=rare") == std::string::npos) continue;
      const auto start = line.find('?', at) + 1;
      const std::string query = line.substr(start, line.find('"', start) - start);
      RareCall call;
      for (std::size_t from = 0; from <= query.size();) {
        std::size_t end = query.find('&', from);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(from, end - from);
        const std::string key = pair.substr(0, pair.find('='));
        const std::string value =
            Platform::Text::PercentDecode(pair.substr(pair.find('=') + 1)).value_or("");
        call.keys.push_back(key);
        if (key == "count") call.count = std::stoi(value);
        if (key == "transaction_id") call.transactionId = value;
        if (key == "receipt") call.receipt = json::parse(value, nullptr, false);
        from = end + 1;
      }
      calls.push_back(call);
    }
    return calls;
  }
  int RareDraws(int count) const {
    int n = 0;
    for (const RareCall& call : RareCalls()) n += call.count == count;
    return n;
  }
  // The next start of the app for a signed-in user with the day's bonus taken, up to the
  // gacha screen, where the store delivers what is unfinished.
  std::unique_ptr<AutomationProcess> RestartToGacha() {
    auto app = Launch();
    Until(*app, "ref", "LoginPresenterContext.tapObject");
    Ok(*app, {{"op", "press"}, {"x", 375}, {"y", 300}});
    Until(*app, "label", "ガチャ");
    Tap(*app, "label", "ガチャ");
    return app;
  }
  // Leaves the gacha screen for home and comes back: the store is initialized again and
  // delivers whatever is still unfinished.
  void VisitGachaAgain(AutomationProcess& app) {
    Tap(app, "label", "ホーム");
    Until(app, "path", "loading/Canvas", false);
    Until(app, "path", "home/Canvas");
    Until(app, "label", "ガチャ");
    Tap(app, "label", "ガチャ");
    Until(app, "ref", "GachaInitializer.gacha1Window");
    Ok(app, {{"op", "step"}, {"frames", 120}});
  }
  static constexpr const char* kRefusedMessage =
      "この購入は確認できなかったため、カードをお渡しできません。\nお問い合わせください。";
};

// Sets an environment variable for the clients started while it lives.
struct ScopedEnv {
  ScopedEnv(const char* name, const std::string& value) : name(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { ::unsetenv(name); }
  const char* name;
};

// An Ed25519 private key no store has, written as PEM.
void WriteForgersKey(const std::filesystem::path& file) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"),
                                                         &std::fclose);
  ASSERT_TRUE(key && out);
  ASSERT_EQ(PEM_write_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
}

struct PackCase {
  friend void PrintTo(const PackCase& c, std::ostream* os) { *os << c.storeProductId; }
  const char* label;  // the pack button
  int cards;
  const char* storeProductId;
};

class RarePackTest : public RareJourneyTest, public ::testing::WithParamInterface<PackCase> {};

// Each button buys its own product and the draw sends that pack's count with the purchase's own
// transaction id and its signed receipt, after the parameters every draw has.
TEST_P(RarePackTest, BuysItsProductAndSendsItsCountWithThePurchasesReceipt) {
  const PackCase& c = GetParam();
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  Tap(*app, "label", c.label);
  std::vector<std::string> states = RevealAll(*app);
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(static_cast<std::size_t>(c.cards))));
  EXPECT_EQ(ServerHoldings().size(), static_cast<std::size_t>(c.cards));
  EXPECT_TRUE(Unfinished(*app).empty());
  EXPECT_EQ(app->Quit(), 0);

  std::vector<RareCall> calls = RareCalls();
  ASSERT_EQ(calls.size(), 1u);
  const RareCall& call = calls[0];
  EXPECT_EQ(call.count, c.cards);
  // The server logs parameters sorted by name; what the client puts first is pinned by the
  // request-line test.
  EXPECT_THAT(call.keys, ::testing::UnorderedElementsAre("access_token", "count", "receipt",
                                                         "series_id", "transaction_id"));
  ASSERT_TRUE(call.receipt.is_object());
  const json payload = json::parse(call.receipt["payload"].get<std::string>());
  EXPECT_EQ(payload["product_id"], c.storeProductId);
  EXPECT_EQ(payload["store"], "GooglePlay");
  EXPECT_EQ(payload["transaction_id"], call.transactionId);
  EXPECT_FALSE(call.receipt["signature"].get<std::string>().empty());
  json record = PurchaseRecord();
  ASSERT_EQ(record["products"].size(), 1u) << record.dump();
  EXPECT_EQ(json::parse(record["products"][0]["receipt"].get<std::string>()), call.receipt)
      << "the receipt recorded is the one sent";
}

INSTANTIATE_TEST_SUITE_P(EveryPack, RarePackTest,
                         ::testing::Values(PackCase{"1枚パック", 1, "com.tolvarin.and.rare.1mai"},
                                           PackCase{"4枚パック", 4, "com.tolvarin.and.rare.4mai"},
                                           PackCase{"7枚パック", 7, "com.tolvarin.and.rare.7mai"}),
                         [](const auto& info) {
                           return std::to_string(info.param.cards) + "Cards";
                         });

// The server committed the draw, and the app was killed before the answer reached it. At the
// next start the store delivers the purchase again; the server answers the same four cards,
// which the app shows, and the purchase is confirmed: four cards held, not eight.
TEST_F(RareJourneyTest, KilledAfterTheServerCommittedTheDrawTheNextStartShowsTheSameCards) {
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  auto gate = std::make_shared<Gate>();
  const OpenAtExit openAtExit{gate};
  // The server holds the draw just before it commits; the app is killed meanwhile, and the
  // draw is committed once the gate opens, its answer going nowhere.
  ASSERT_TRUE(TapHeldAtTheDraw(*app, gate, "4枚パック"));
  ASSERT_EQ(::kill(app->Pid(), SIGKILL), 0);
  EXPECT_EQ(app->Wait(), 128 + SIGKILL);
  server.SetCheckpoint({});
  gate->Open();
  json firstDraw = ServerHoldings();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (firstDraw.size() < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    firstDraw = ServerHoldings();
  }
  ASSERT_EQ(firstDraw.size(), 4u) << "committed after the kill";

  app = RestartToGacha();
  std::vector<std::string> states = RevealAll(*app);
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(4)));
  std::vector<std::string> ids, firstIds;
  for (const auto& h : ServerHoldings()) ids.push_back(h["id"].get<std::string>());
  for (const auto& h : firstDraw) firstIds.push_back(h["id"].get<std::string>());
  EXPECT_EQ(ids, firstIds) << "the same four cards, none drawn anew";
  EXPECT_TRUE(Unfinished(*app).empty()) << "confirmed once the cards were shown";
  std::vector<RareCall> calls = RareCalls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls.back().transactionId, calls.front().transactionId);
  EXPECT_EQ(app->Quit(), 0);
  EXPECT_EQ(PurchaseRecord()["products"].size(), 1u);

  // Nothing is left to deliver: the next start draws nothing.
  app = RestartToGacha();
  Until(*app, "ref", "GachaInitializer.gacha1Window");
  Ok(*app, {{"op", "step"}, {"frames", 120}});
  EXPECT_EQ(ServerHoldings().size(), 4u);
  EXPECT_EQ(app->Quit(), 0);
}

// A draw answered 200 whose envelope says "NG" brings no cards: the purchase is not confirmed
// and is drawn again at the next visit, then confirmed with its cards.
TEST_F(RareJourneyTest, AnNgAnswerWithoutCardsLeavesThePurchaseUnfinishedUntilItIsDrawn) {
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  server.SetCheckpoint([](std::string_view step) {
    if (step == "gacha draw: drawn") throw Corvel::Server::Refusal(200, "injected NG answer");
  });
  Tap(*app, "label", "4枚パック");
  AcknowledgePopup(*app, "エラーが発生しました。");
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha", "OverlayMenu"));
  EXPECT_THAT(Unfinished(*app), ::testing::ElementsAre("com.tolvarin.rare.4mai"));
  server.SetCheckpoint({});
  EXPECT_EQ(ServerHoldings().size(), 0u);

  Tap(*app, "label", "ホーム");
  Until(*app, "path", "loading/Canvas", false);
  Until(*app, "path", "home/Canvas");
  Until(*app, "label", "ガチャ");
  Tap(*app, "label", "ガチャ");
  std::vector<std::string> states = RevealAll(*app);
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(4)));
  EXPECT_EQ(ServerHoldings().size(), 4u);
  EXPECT_TRUE(Unfinished(*app).empty());
  EXPECT_EQ(RareDraws(4), 2);
  EXPECT_EQ(app->Quit(), 0);
}

// A purchase the server refuses for good (a receipt the store did not sign; the day's limit
// reached) says so once, is finished at the store and is never sent again.
TEST_F(RareJourneyTest, APurchaseRefusedForGoodIsFinishedWithOnePopupAndNeverSentAgain) {
  struct Case {
    const char* name;
    bool forgedKey;
    int drawsPerDay;
  };
  for (const Case& c : {Case{"forged receipt", true, 50}, Case{"daily limit", false, 0}}) {
    SCOPED_TRACE(c.name);
    server.Stop();
    config.freeDrawsPerDay = c.drawsPerDay;
    std::filesystem::remove_all(dir.Path() / "server");
    std::filesystem::remove_all(dir.Path() / "cache");
    server.Start(dir.Path() / "server", config);
    bonusTaken = false;
    const std::filesystem::path forged = dir.Path() / "forged-key.pem";
    WriteForgersKey(forged);
    std::unique_ptr<ScopedEnv> key;
    if (c.forgedKey) key = std::make_unique<ScopedEnv>("CORVEL_STORE_KEY", forged.string());
    auto app = SignUpToGacha();
    OpenRareTab(*app);
    const int earlier = RareDraws(1);  // the server's log outlives its restarts
    Tap(*app, "label", "1枚パック");
    AcknowledgePopup(*app, kRefusedMessage);
    Ok(*app, {{"op", "step"}, {"frames", 60}});
    EXPECT_FALSE(Shown(*app, "label", ServerFailedMessage()));
    EXPECT_FALSE(Shown(*app, "label", "エラーが発生しました。"));
    EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha", "OverlayMenu"));
    EXPECT_TRUE(Unfinished(*app).empty()) << "finished at the store";
    EXPECT_EQ(ServerHoldings().size(), 0u);
    EXPECT_EQ(RareDraws(1), earlier + 1);

    VisitGachaAgain(*app);
    EXPECT_FALSE(Shown(*app, "label", kRefusedMessage));
    EXPECT_EQ(RareDraws(1), earlier + 1) << "never sent again";
    EXPECT_EQ(app->Quit(), 0);
  }
}

// While a purchase is being drawn, another pack tapped starts nothing and says a purchase is in
// progress.
TEST_F(RareJourneyTest, APackTappedWhileAPurchaseIsDrawnSaysAPurchaseIsInProgress) {
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  auto gate = std::make_shared<Gate>();
  const OpenAtExit openAtExit{gate};
  ASSERT_TRUE(TapHeldAtTheDraw(*app, gate, "4枚パック"));
  Tap(*app, "label", "1枚パック");
  AcknowledgePopup(*app, "購入の処理中です。\n完了するまでお待ちください。");
  EXPECT_THAT(Unfinished(*app), ::testing::ElementsAre("com.tolvarin.rare.4mai"))
      << "no second purchase";
  gate->Open();
  std::vector<std::string> states = RevealAll(*app);
  server.SetCheckpoint({});
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(4)));
  EXPECT_EQ(ServerHoldings().size(), 4u);
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(RareJourneyTest, AFourCardPackIsRecordedDrawnAndConfirmedToTheStoreOnlyAfterTheDraw) {
  auto app = SignUpToGacha();
  OpenRareTab(*app);
  // The server holds the draw until the test has looked at the store.
  auto gate = std::make_shared<Gate>();
  const OpenAtExit openAtExit{gate};
  ASSERT_TRUE(TapHeldAtTheDraw(*app, gate, "4枚パック"));
  EXPECT_THAT(Unfinished(*app), ::testing::ElementsAre("com.tolvarin.rare.4mai"))
      << "paid, recorded, not yet confirmed while the draw is in flight";
  gate->Open();
  std::vector<std::string> states = RevealAll(*app);
  server.SetCheckpoint({});
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(4)));
  EXPECT_EQ(RareDraws(4), 1);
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
  EXPECT_EQ(RareDraws(4), 2) << "the failed draw and the one now";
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
