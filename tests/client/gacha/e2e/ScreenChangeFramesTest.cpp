// The frames of each screen change a user waits through, counted with the automation "stats"
// operation while the software renderer draws every frame (the window on SDL's dummy video
// driver): title to home, home to the market, the market to the gacha screen, the first reveal of
// a ten-card draw, the ten-card result grid, and a card's detail in the collection. Each change
// is counted from the tap that asks for it to the first frame that shows the new screen. The
// counts are checked, not the times: each change shows the new screen after some frames, the old
// screen being drawn meanwhile, and the longest frame of each change is recorded with the test's
// result ("<change>_max_ms") for the reader, never asserted.
#include "GachaJourneyTestSupport.h"

using namespace GachaJourney;

namespace {

class ScreenChangeFramesTest : public GachaJourneyTest {
 protected:
  // The client drawing every frame with SDL's software renderer.
  std::unique_ptr<AutomationProcess> LaunchDrawn() {
    std::vector<std::string> args = ClientArgs(server, dir / "cache");
    args.push_back("--window");
    return std::make_unique<AutomationProcess>(args,
                                               AutomationProcess::Environment{
                                                   {"SDL_VIDEODRIVER", "dummy"}});
  }
  // Steps until `screen` is the first loaded screen and the loading curtain is gone.
  static void UntilScreen(AutomationProcess& app, const std::string& screen) {
    for (int i = 0; i < 20000; ++i) {
      const std::vector<std::string> scenes = Scenes(app);
      if (!scenes.empty() && scenes[0] == screen && !Shown(app, "path", "loading/Canvas")) return;
      Ok(app, {{"op", "step"}, {"frames", 1}});
    }
    ADD_FAILURE() << "never reached " << screen;
  }
  // Starts counting afresh.
  static void Restart(AutomationProcess& app) { Ok(app, {{"op", "stats"}}); }
  // The frames since the last count, their longest recorded under `change`.
  std::uint64_t Count(AutomationProcess& app, const std::string& change) {
    const json stats = Ok(app, {{"op", "stats"}});
    RecordProperty(change + "_frames", std::to_string(stats["frames"].get<std::uint64_t>()));
    RecordProperty(change + "_max_ms", std::to_string(stats["max_ms"].get<double>()));
    return stats["frames"].get<std::uint64_t>();
  }
};

TEST_F(ScreenChangeFramesTest, EachChangeIsCountedFromItsTapToTheNewScreen) {
  {
    auto first = Launch();
    SignUpToTutorial(*first);
    EXPECT_EQ(first->Quit(), 0);
  }
  MarkFirstDrawMade();
  auto app = LaunchDrawn();
  Until(*app, "ref", "LoginPresenterContext.tapObject");

  Restart(*app);
  Ok(*app, {{"op", "press"}, {"x", 375}, {"y", 300}});
  UntilScreen(*app, "home");
  Until(*app, "label", "ガチャ");
  EXPECT_GT(Count(*app, "title_to_home"), 1u);
  AcknowledgePopup(*app, "[ログインボーナス]\n10コルベルコインを手に入れました！");
  UntilScreen(*app, "home");
  Ok(*app, {{"op", "step"}, {"frames", 30}});

  Restart(*app);
  Tap(*app, "label", "マーケット");
  UntilScreen(*app, "market");
  EXPECT_GT(Count(*app, "home_to_market"), 1u);

  Restart(*app);
  Tap(*app, "label", "ガチャ");
  UntilScreen(*app, "gacha");
  Until(*app, "label", "10枚引く");
  EXPECT_GT(Count(*app, "market_to_gacha"), 1u);

  Tap(*app, "label", "10枚引く");
  ChooseOption(*app, 1, "購入する(100コイン)");
  Until(*app, "ref", "GachaResultInitializer.startButton");
  Restart(*app);
  Tap(*app, "ref", "GachaResultInitializer.startButton");
  Until(*app, "ref", "GachaResultInitializer.nextButton");
  EXPECT_GT(Count(*app, "first_reveal"), 1u);

  Restart(*app);
  while (!Shown(*app, "ref", "GachaResultInitializer.resultView")) {
    Until(*app, "ref", "GachaResultInitializer.nextButton");
    Tap(*app, "ref", "GachaResultInitializer.nextButton");
  }
  EXPECT_EQ(
      Ok(*app, {{"op", "get"}, {"ref", "GachaResultInitializer.container"}})["children"].size(),
      10u);
  EXPECT_GT(Count(*app, "result_grid"), 1u);

  Tap(*app, "label", "コレクションへ");
  Until(*app, "ref", "CollectionsInitializer.container");
  std::vector<std::string> items;
  for (int i = 0; i < 4000 && items.size() < 10; ++i) {
    Ok(*app, {{"op", "step"}, {"frames", 5}});
    items.clear();
    const json got = Ok(*app, {{"op", "get"}, {"ref", "CollectionsInitializer.container"}});
    for (const json& name : got["children"]) items.push_back(name.get<std::string>());
  }
  ASSERT_FALSE(items.empty());
  Ok(*app, {{"op", "step"}, {"frames", 30}});
  Restart(*app);
  Tap(*app, "path", "collections/Canvas/Grid/Content/" + items[0]);
  Until(*app, "label", "カードをタップで裏面を表示");
  EXPECT_GE(Count(*app, "open_detail"), 1u);
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
