// A fresh account from the title screen through the tutorial's free draw to the 7-card result.
#include "GachaJourneyTestSupport.h"

using namespace GachaJourney;

namespace {

// The reveal states must follow the rules whatever the draw: "StartAnim", then the first card's
// state, then each later card's, four-star and other cards each alternating "...2", "...1".
void ExpectWellFormedReveal(const std::vector<std::string>& states, std::size_t cards) {
  ASSERT_EQ(states.size(), cards + 1) << ::testing::PrintToString(states);
  EXPECT_EQ(states[0], "StartAnim");
  EXPECT_THAT(states[1], ::testing::AnyOf("RareAnim", "NormalAnim"));
  int rare = 0, normal = 0;
  for (std::size_t i = 2; i < states.size(); ++i) {
    if (states[i].rfind("Rare", 0) == 0) {
      EXPECT_EQ(states[i], ++rare % 2 ? "RareResult2" : "RareResult1") << i;
    } else {
      EXPECT_EQ(states[i], ++normal % 2 ? "NormalResult2" : "NormalResult1") << i;
    }
  }
}

TEST_F(GachaJourneyTest, AFreshAccountDrawsItsFreeSevenCardsAndFirstGachaIsSaved) {
  auto app = Launch();
  SignUpToTutorial(*app);
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("tutorial"));
  for (int page = 1; page <= 3; ++page) Tap(*app, "label", "次へ");
  Until(*app, "ref", "TutorialInitializer.t4");
  Tap(*app, "label", "利用規約を読む");
  EXPECT_EQ(Ok(*app, {{"op", "browser"}})["urls"].back(), server.WebHost() + "terms");
  Tap(*app, "label", "無料で7枚引く");

  std::vector<std::string> states = RevealAll(*app);
  ExpectWellFormedReveal(states, 7);
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha_result"));
  json listed = Ok(*app, {{"op", "get"}, {"ref", "GachaResultInitializer.container"}});
  EXPECT_EQ(listed["children"].size(), 7u);
  EXPECT_EQ(ServerHoldings().size(), 7u);
  EXPECT_EQ(ServerCalls("count=7&series_id=tutorial"), 1);
  EXPECT_EQ(app->Quit(), 0);
  EXPECT_EQ(SavedValue("FirstGacha"), "already");
}

}  // namespace
