// The coin pack driven through the client binary against the reference server: draws of one and
// of ten cards with their confirmations, declining, too few coins, and a draw the server fails.
#include "GachaJourneyTestSupport.h"

using namespace GachaJourney;

namespace {

TEST_F(GachaJourneyTest, OneCardThenTenCardsForCoins) {
  auto app = SignUpToGacha();
  const std::int64_t start = ServerCoins();
  UntilHeader(*app, start);

  Tap(*app, "label", "1枚引く");
  Until(*app, "label", "購入確認");
  Until(*app, "label", "カードを1枚購入を実行します。よろしいですか？");
  ChooseOption(*app, 1, "購入する(10コイン)");
  std::vector<std::string> states = RevealAll(*app);
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(1)));
  EXPECT_EQ(
      Ok(*app, {{"op", "get"}, {"ref", "GachaResultInitializer.container"}})["children"].size(),
      1u);
  EXPECT_EQ(ServerCoins(), start - 10);
  EXPECT_EQ(ServerHoldings().size(), 1u);
  EXPECT_EQ(app->Quit(), 0);

  app = Launch();
  OpenGachaFromTitle(*app);
  UntilHeader(*app, start - 10);
  // Declined first: the button is free again and nothing is drawn.
  Tap(*app, "label", "10枚引く");
  Until(*app, "label", "カードを10枚購入を実行します。よろしいですか？");
  ChooseOption(*app, 2, "いいえ");
  Until(*app, "label", "購入確認", false);
  EXPECT_EQ(Ok(*app, {{"op", "get"}, {"ref", "CoinGacha.g10b"}})["interactable"], true);
  EXPECT_EQ(ServerCoins(), start - 10);

  Tap(*app, "label", "10枚引く");
  Until(*app, "label", "カードを10枚購入を実行します。よろしいですか？");
  ChooseOption(*app, 1, "購入する(100コイン)");
  states = RevealAll(*app);
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(10)));
  EXPECT_EQ(
      Ok(*app, {{"op", "get"}, {"ref", "GachaResultInitializer.container"}})["children"].size(),
      10u);
  EXPECT_EQ(ServerCoins(), start - 110);
  // The collection afterwards: the server holds all eleven cards for the account.
  EXPECT_EQ(ServerHoldings().size(), 11u);
  // From the result list to the collection screen, which lists all eleven.
  Tap(*app, "label", "コレクションへ");
  Until(*app, "ref", "CollectionsInitializer.container");
  std::size_t listed = 0;
  for (int i = 0; i < 2000 && listed < 11; ++i) {
    Ok(*app, {{"op", "step"}, {"frames", 5}});
    listed =
        Ok(*app, {{"op", "get"}, {"ref", "CollectionsInitializer.container"}})["children"].size();
  }
  EXPECT_EQ(listed, 11u);
  EXPECT_EQ(ServerCalls("count=1&series_id=coin"), 1);
  EXPECT_EQ(ServerCalls("count=10&series_id=coin"), 1);
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(GachaJourneyTest, TooFewCoinsShowThePopupAndDrawNothing) {
  // Spent down to less than 10 coins behind the app's back while it shows home.
  auto app = SignUpToGacha([&] {
    while (ServerCoins() >= 100) server.Store().Draw(token, "coin", "10");
    while (ServerCoins() >= 10) server.Store().Draw(token, "coin", "1");
  });
  ASSERT_LT(ServerCoins(), 10);
  const int draws = ServerCalls("/api/gacha?");
  for (const char* offer : {"1枚引く", "10枚引く"}) {
    Tap(*app, "label", offer);
    AcknowledgePopup(*app, "コルベルコインがたりません");
  }
  Ok(*app, {{"op", "step"}, {"frames", 90}});
  EXPECT_THAT(Scenes(*app), ::testing::Not(::testing::Contains("confirm")));
  EXPECT_EQ(ServerCalls("/api/gacha?"), draws);
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(GachaJourneyTest, ADrawTheServerFailsShowsBothPopupsAndStaysOnTheGachaScreen) {
  auto app = SignUpToGacha();
  const std::int64_t start = ServerCoins();
  server.SetCheckpoint([](std::string_view step) {
    if (step == "gacha draw: drawn") throw std::runtime_error("injected failure");
  });
  Tap(*app, "label", "1枚引く");
  ChooseOption(*app, 1, "購入する(10コイン)");
  AcknowledgePopup(*app, ServerFailedMessage());
  AcknowledgePopup(*app, "エラーが発生しました。");
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha", "OverlayMenu"));
  EXPECT_EQ(ServerCoins(), start);
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
