// The first-run tutorial over the reference server: its pages, the terms link, the free first
// draw of 7 cards with "FirstGacha" saved at once, and a failed first draw.
#include <fstream>
#include <sstream>

#include "GachaTestSupport.h"
#include "client/storage/PlayerPrefConstKey.h"

using Corvel::Application::PlayerPrefConstKey;

using namespace GachaTest;

namespace {

class TutorialTest : public GachaTest::GachaScreensTest {
 protected:
  void SetUp() override {
    GachaScreensTest::SetUp();
    PrepareNewUser();
  }
  std::vector<std::string> ShownPages() const {
    std::vector<std::string> shown;
    for (const char* page : {"T1", "T2", "T3", "T4"}) {
      if (Active(std::string("tutorial/Canvas/") + page)) shown.push_back(page);
    }
    return shown;
  }
  // The preference file as it is on disk now.
  nlohmann::json SavedPrefs() const {
    std::ifstream in(dir / "cache" / "Corvel.Corvel.sd.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
    return nlohmann::json::parse(text);
  }
  std::string SavedValue(const std::string& key) const {
    nlohmann::json prefs = SavedPrefs();
    for (std::size_t i = 0; i < prefs["keys"].size(); ++i) {
      if (prefs["keys"][i] == key) return prefs["values"][i].get<std::string>();
    }
    return "<absent>";
  }
};

struct StepCase {
  const char* button;
  const char* shows;
};

TEST_F(TutorialTest, PageOneComesFirstAndEveryButtonMovesAsListed) {
  EXPECT_THAT(ShownPages(), ::testing::ElementsAre("T1"));
  const StepCase steps[] = {
      {"T1/Next", "T2"}, {"T2/Back", "T1"}, {"T1/NextSm", "T2"},
      {"T2/Next", "T3"}, {"T3/Back", "T2"}, {"T2/NextSm", "T3"},
      {"T3/Next", "T4"}, {"T4/Back", "T3"}, {"T3/NextSm", "T4"},
  };
  for (const StepCase& s : steps) {
    TapButton(std::string("tutorial/Canvas/") + s.button);
    EXPECT_THAT(ShownPages(), ::testing::ElementsAre(s.shows)) << "after " << s.button;
  }
  TapButton("tutorial/Canvas/T4/Kiyaku");
  EXPECT_THAT(Platform::Browser::OpenedUrls(), ::testing::ElementsAre(server.WebHost() + "terms"));
  EXPECT_EQ(ServerCalls("/api/gacha?"), 0);
}

TEST_F(TutorialTest, TheLastButtonSavesFirstGachaAtOnceAndShowsSevenCards) {
  for (const char* b : {"T1/Next", "T2/Next", "T3/Next"})
    TapButton(std::string("tutorial/Canvas/") + b);
  EXPECT_EQ(SavedValue("FirstGacha"), "<absent>");
  TapButton("tutorial/Canvas/T4/Next");
  // Saved in the frame of the tap, before any answer.
  EXPECT_EQ(SavedValue("FirstGacha"), "already");
  // The server may already have answered (it runs beside the test), but the app has not had the
  // answer yet: that takes a frame.
  EXPECT_FALSE(HasScene("gacha_result")) << "the answer is still to come";
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("gacha_result"); }));
  // The server logs a request after its answer has gone out.
  EXPECT_TRUE(StepUntil([&] { return ServerCalls("count=7&series_id=tutorial") >= 1; }));
  EXPECT_EQ(ServerCalls("count=7&series_id=tutorial"), 1);
  EXPECT_EQ(GachaResultManager::Instance()->GettingCard().size(), 7u);
}

TEST_F(TutorialTest, AFailedFirstDrawShowsBothPopupsAndKeepsPageFourWithFirstGachaSaved) {
  for (const char* b : {"T1/Next", "T2/Next", "T3/Next"})
    TapButton(std::string("tutorial/Canvas/") + b);
  server.SetCheckpoint([](std::string_view step) {
    if (step == "gacha draw: drawn") throw std::runtime_error("injected failure");
  });
  TapButton("tutorial/Canvas/T4/Next");
  EXPECT_THAT(PopupsWithin(3000), ::testing::ElementsAre(ServerFailed(), "エラーが発生しました。"));
  EXPECT_TRUE(OnlyScene("tutorial"));
  EXPECT_THAT(ShownPages(), ::testing::ElementsAre("T4"));
  EXPECT_EQ(SavedValue("FirstGacha"), "already");
  // The button works again.
  server.SetCheckpoint({});
  TapButton("tutorial/Canvas/T4/Next");
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("gacha_result"); }));
}

TEST_F(TutorialTest, AUserWhoHoldsCardsMakesNoFreeDrawAndGoesHome) {
  GameManager::Instance()->SetHoldingCardList(
      {std::make_shared<Corvel::Scripts::Data::Entity::HoldingCard>()});
  for (const char* b : {"T1/Next", "T2/Next", "T3/Next", "T4/Next"}) {
    TapButton(std::string("tutorial/Canvas/") + b);
  }
  ASSERT_TRUE(StepUntil([&] { return HasScene("home") && !HasScene("loading"); }));
  EXPECT_EQ(ServerCalls("series_id=tutorial"), 0);
  EXPECT_EQ(SavedValue("FirstGacha"), "<absent>");
}

}  // namespace
