// A fresh account from the title screen through the tutorial's free draw to the 7-card result.
#include "GachaJourneyTestSupport.h"

using namespace GachaJourney;

namespace {

// Drives one launched client by label and ref through sign-up, three tutorial pages and the free
// draw, then compares the screen with the server's draws, holdings and calls. FirstGacha is read
// last, after the client has quit.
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
  // The expected states follow from the rarities just drawn, so the check holds for whichever
  // cards come up.
  EXPECT_EQ(states, ExpectedReveal(LastDrawRarities(7)));
  EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("gacha_result"));
  json listed = Ok(*app, {{"op", "get"}, {"ref", "GachaResultInitializer.container"}});
  EXPECT_EQ(listed["children"].size(), 7u);
  EXPECT_EQ(ServerHoldings().size(), 7u);
  EXPECT_EQ(ServerCalls("count=7&series_id=tutorial"), 1);
  EXPECT_EQ(app->Quit(), 0);
  EXPECT_EQ(SavedValue("FirstGacha"), "already");
}

}  // namespace
