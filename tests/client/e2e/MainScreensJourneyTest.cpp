// The main screens driven through the client binary's automation protocol against the reference
// server: after preparation the user is on "home" with the overlay, and the footer leads to every
// main screen. Objects are named by component field (ref) or by the text they show (label).
#include <gmock/gmock.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/TempDirectory.h"

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;

namespace {

class MainScreensJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start(dir.Path() / "server", config);
    // The app's screens, with minimal stand-ins for the main screens it has none of yet.
    std::filesystem::copy(std::string(CORVEL_SOURCE_DIR) + "/screens", dir.Path() / "screens",
                          std::filesystem::copy_options::recursive);
    for (const char* name : {"collections", "market", "gacha", "menu"}) {
      std::filesystem::path file = dir.Path() / "screens" / (std::string(name) + ".json");
      if (std::filesystem::exists(file)) continue;
      std::ofstream(file) << R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}}]})";
    }
  }
  void TearDown() override { server.Stop(); }

  std::unique_ptr<AutomationProcess> Launch() {
    return std::make_unique<AutomationProcess>(std::vector<std::string>{
        "--cache-dir", dir / "cache", "--screens", dir / "screens", "--api-base",
        server.ApiBase(), "--web-host", server.WebHost(), "--image-host", server.ImageHost(),
        "--ca-file", server.CaFile().string()});
  }

  static json Ok(AutomationProcess& app, json command) {
    json answer = app.Send(command);
    EXPECT_EQ(answer.value("ok", false), true) << command.dump() << " -> " << answer.dump();
    return answer;
  }
  static void Until(AutomationProcess& app, const char* key, const std::string& name,
                    bool active = true) {
    // Headless frames run far faster than the network: the bound is real time.
    Ok(app, {{"op", "until"},
             {key, name},
             {"active", active},
             {"timeout_s", 120},
             {"max_frames", 100000000}});
  }
  static std::vector<std::string> Scenes(AutomationProcess& app) {
    return Ok(app, {{"op", "scenes"}})["scenes"].get<std::vector<std::string>>();
  }
  // Steps until exactly `screen` and the overlay are loaded.
  static bool UntilMainScreen(AutomationProcess& app, const std::string& screen) {
    for (int i = 0; i < 20000; ++i) {
      auto scenes = Scenes(app);
      if (scenes.size() == 2 && scenes[0] == screen && scenes[1] == "OverlayMenu") return true;
      Ok(app, {{"op", "step"}, {"frames", 2}});
    }
    return false;
  }

  // The first run signs in as a guest and ends on the tutorial; the tutorial's draw is recorded
  // as made, and the second run goes through preparation (with the picture download) to home.
  std::unique_ptr<AutomationProcess> SignedInOnHome() {
    {
      auto app = Launch();
      Until(*app, "ref", "LoginPresenterContext.loginWindow");
      Ok(*app, {{"op", "tap"}, {"label", "ゲストではじめる"}});
      json urls = Ok(*app, {{"op", "browser"}})["urls"];
      const std::string url = urls.back().get<std::string>();
      token = url.substr(url.find("access_token=") + 13);
      Ok(*app, {{"op", "deeplink"}, {"url", server.FollowSignInPage(url)}});
      Until(*app, "ref", "LoginPresenterContext.tapObject");
      app->Quit();
    }
    MarkFirstDrawMade();
    auto app = Launch();
    Until(*app, "ref", "LoginPresenterContext.tapObject");
    Ok(*app, {{"op", "press"}, {"x", 375}, {"y", 200}});
    Until(*app, "ref", "PreparationInitializer.modal");
    Ok(*app, {{"op", "tap"}, {"label", "ダウンロード"}});
    EXPECT_TRUE(UntilMainScreen(*app, "home"));
    return app;
  }
  void MarkFirstDrawMade() {
    std::filesystem::path file = dir.Path() / "cache" / "Corvel.Corvel.sd.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bom = "\xEF\xBB\xBF";
    json store = json::parse(ss.str().substr(bom.size()));
    store["keys"].push_back("FirstGacha");
    store["values"].push_back("already");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bom << store.dump() << "\n";
  }

  TempDirectory dir{"main-journey"};
  Corvel::Server::TestServer::Config config;
  Corvel::Server::TestServer server;
  std::string token;
};

TEST_F(MainScreensJourneyTest, AfterPreparationHomeHasTheOverlayAndTheFooterReachesEachScreen) {
  auto app = SignedInOnHome();
  Until(*app, "ref", "OverlayMenuContext.userNameText");
  EXPECT_THAT(Ok(*app, {{"op", "get"}, {"ref", "OverlayMenuContext.coinText"}})["text"],
              ::testing::MatchesRegex("[0-9]+"));
  for (const char* label : {"ホーム", "コレクション", "マーケット", "ガチャ", "メニュー"}) {
    EXPECT_EQ(Ok(*app, {{"op", "get"}, {"label", label}})["exists"], true) << label;
  }
  struct Step {
    const char* label;
    const char* screen;
  } steps[] = {{"コレクション", "collections"}, {"マーケット", "market"}, {"ガチャ", "gacha"},
               {"ホーム", "home"}, {"ホーム", "home"}};
  for (const Step& s : steps) {
    // A popup (the login bonus) is closed first: it lies over the footer.
    while (app->Send({{"op", "get"}, {"label", "閉じる"}}).value("ok", false)) {
      Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
      Ok(*app, {{"op", "step"}, {"frames", 30}});
    }
    Ok(*app, {{"op", "tap"}, {"label", s.label}});
    EXPECT_TRUE(UntilMainScreen(*app, s.screen)) << s.label;
  }
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
