// The client binary driven through its automation protocol against the reference server, as a
// user meets it: the title screen, sign-in through the browser and the deep link back, the
// preparation with its download, and the runs that follow. Objects are named by component field
// (ref) or by the text they show (label), never by layout.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/JourneySteps.h"
#include "tests/support/TempDirectory.h"

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;
using namespace Corvel::Testing::Journey;

namespace {

class SignInJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto missing = Corvel::Server::TestServer::Unavailable(); !missing.empty())
      GTEST_SKIP() << "cannot run the server here: " << missing;
    server.Start(dir.Path() / "server", config);
  }
  void TearDown() override { server.Stop(); }

  std::vector<std::string> ClientArgs(bool reachableServer = true) const {
    std::string api = reachableServer ? server.ApiBase() : "https://127.0.0.1:1/api/";
    return {"--cache-dir", dir / "cache",           "--api-base",   api,
            "--web-host",  server.WebHost(),        "--image-host", server.ImageHost(),
            "--ca-file",   server.CaFile().string()};
  }
  std::unique_ptr<AutomationProcess> Launch(bool reachableServer = true) {
    return std::make_unique<AutomationProcess>(ClientArgs(reachableServer));
  }

  static std::string Text(AutomationProcess& app, const std::string& ref) {
    json got = Ok(app, {{"op", "get"}, {"ref", ref}});
    return got["text"].is_string() ? got["text"].get<std::string>() : std::string();
  }
  static void Press(AutomationProcess& app) { Ok(app, {{"op", "press"}, {"x", 375}, {"y", 200}}); }
  int ServerCalls(const std::string& path) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(path) != std::string::npos;
    return n;
  }

  // From the title screen, signed out: the guest button, the browser's part, the link back.
  void SignInAsGuest(AutomationProcess& app) {
    Until(app, "ref", "LoginPresenterContext.loginWindow");
    Ok(app, {{"op", "tap"}, {"label", "ゲストではじめる"}});
    json urls = Ok(app, {{"op", "browser"}})["urls"];
    ASSERT_EQ(urls.size(), 1u);
    const std::string url = urls[0].get<std::string>();
    ASSERT_TRUE(std::regex_match(
        url, std::regex(std::regex_replace(server.WebHost(), std::regex("[.]"), "\\.") +
                        "auth/guest\\?access_token=[0-9a-f]{32}")))
        << url;
    const std::string link = server.FollowSignInPage(url);
    EXPECT_EQ(link, "corvel://guest_authorized");
    Ok(app, {{"op", "deeplink"}, {"url", link}});
    Until(app, "ref", "LoginPresenterContext.tapObject");
  }
  // The first free draw made, as the tutorial records it in the preference file.
  void MarkFirstDrawMade() {
    std::filesystem::path file = std::filesystem::path(dir / "cache") / "Corvel.Corvel.sd.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const std::string bom = "\xEF\xBB\xBF";
    ASSERT_EQ(text.rfind(bom, 0), 0u);
    json store = json::parse(text.substr(bom.size()));
    store["keys"].push_back("FirstGacha");
    store["values"].push_back("already");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bom << store.dump() << "\n";
  }

  TempDirectory dir{"journey"};
  Corvel::Server::TestServer::Config config;
  Corvel::Server::TestServer server;
};

TEST_F(SignInJourneyTest, ANewUserSignsInDownloadsThePicturesAndComesBackToHome) {
  {
    auto app = Launch();
    EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("login"));
    SignInAsGuest(*app);
    Press(*app);
    Until(*app, "ref", "PreparationInitializer.modal");
    EXPECT_THAT(
        Text(*app, "PreparationInitializer.mainText"),
        ::testing::MatchesRegex("追加ダウンロードをします。\n（約 [0-9]+\\.[0-9][0-9] MB\\)"));
    Ok(*app, {{"op", "tap"}, {"label", "ダウンロード"}});
    Until(*app, "path", "tutorial/Canvas");
    EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("tutorial"));
    EXPECT_EQ(app->Quit(), 0);
  }
  MarkFirstDrawMade();
  const int sizeRequests = ServerCalls("/api/get/filesize");
  const int pictureRequests = ServerCalls("/cards/");
  {
    auto app = Launch();
    Until(*app, "ref", "LoginPresenterContext.tapObject");
    Press(*app);
    Until(*app, "path", "home/Canvas");
    EXPECT_THAT(Scenes(*app), ::testing::ElementsAre("home", "OverlayMenu"));
    EXPECT_EQ(app->Quit(), 0);
  }
  EXPECT_EQ(ServerCalls("/api/get/filesize"), sizeRequests) << "no download question";
  EXPECT_EQ(ServerCalls("/cards/"), pictureRequests) << "no picture fetched again";
}

TEST_F(SignInJourneyTest, TheResumeRuleOnTheSameDayAndOnTheNextDay) {
  auto app = Launch();
  Ok(*app, {{"op", "clock"}, {"local", "2027-03-05T10:00:00"}});
  SignInAsGuest(*app);
  // The running app keeps its store in memory: mark the draw, then start the app again.
  app->Quit();
  MarkFirstDrawMade();
  app = Launch();
  Ok(*app, {{"op", "clock"}, {"local", "2027-03-05T10:00:00"}});
  Until(*app, "ref", "LoginPresenterContext.tapObject");
  Press(*app);
  Until(*app, "ref", "PreparationInitializer.modal");
  Ok(*app, {{"op", "tap"}, {"label", "ダウンロード"}});
  Until(*app, "path", "home/Canvas");
  // The first visit of the day brings the login bonus notice; its close button reloads home.
  Until(*app, "label", "[ログインボーナス]\n10コルベルコインを手に入れました！");
  Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
  Until(*app, "label", "[ログインボーナス]\n10コルベルコインを手に入れました！", false);
  Until(*app, "ref", "OverlayMenuContext.userNameText");
  Ok(*app, {{"op", "step"}, {"frames", 60}});

  // Same day: the login is checked again, no popup.
  const int checks = ServerCalls("/api/user/is_login");
  Ok(*app, {{"op", "app"}, {"event", "pause"}});
  Ok(*app, {{"op", "app"}, {"event", "resume"}});
  // Headless frames run much faster than the network: step until the server has heard the check.
  for (int i = 0; i < 2000 && ServerCalls("/api/user/is_login") == checks; ++i) {
    Ok(*app, {{"op", "step"}, {"frames", 5}});
  }
  EXPECT_GT(ServerCalls("/api/user/is_login"), checks);
  EXPECT_THAT(Scenes(*app), ::testing::Not(::testing::Contains("popup")));

  // The next day: the restart popup, whose close button leads through preparation to home.
  Ok(*app, {{"op", "clock"}, {"local", "2027-03-06T08:00:00"}});
  Ok(*app, {{"op", "app"}, {"event", "pause"}});
  Ok(*app, {{"op", "app"}, {"event", "resume"}});
  Until(*app, "label", "情報の更新のため再起動します。");
  Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
  Until(*app, "path", "preparation/Canvas");
  Until(*app, "path", "home/Canvas");
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(SignInJourneyTest, ATokenTheServerDoesNotKnowIsRemovedWithAPopup) {
  auto app = Launch();
  Until(*app, "ref", "LoginPresenterContext.loginWindow");
  // The user gave up in the browser: the token is stored but never bound.
  Ok(*app, {{"op", "tap"}, {"label", "ゲストではじめる"}});
  Ok(*app, {{"op", "deeplink"}, {"url", "corvel://guest_authorized"}});
  Until(*app, "ref", "LoginPresenterContext.tapObject");
  Press(*app);
  Until(*app, "label",
        "他の端末によってログインされたためタイトルに戻ります。再度ログインし直してください。");
  Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
  // Back on the title screen, signed out: the sign-in window again.
  Until(*app, "ref", "LoginPresenterContext.loginWindow");
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(SignInJourneyTest, AServerDownShowsThePopupAndTheTitleAgain) {
  auto app = Launch(false);
  Until(*app, "label", "サーバーとの通信に失敗しました。");
  Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
  Until(*app, "label", "サーバーとの通信に失敗しました。", false);
  // The reloaded title checks again and fails again.
  Until(*app, "label", "サーバーとの通信に失敗しました。");
  EXPECT_THAT(Scenes(*app), ::testing::Contains("login"));
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(SignInJourneyTest, ADeepLinkFromASecondProcessReloadsTheTitle) {
  auto app = Launch();
  Until(*app, "ref", "LoginPresenterContext.loginWindow");
  AutomationProcess::Options second;
  second.automation = false;
  second.args = {"--cache-dir", dir / "cache", "corvel://guest_authorized"};
  AutomationProcess forwarder(second);
  EXPECT_EQ(forwarder.Wait(), 0);
  // The reloaded title hides its sign-in window until its own check has passed.
  Until(*app, "ref", "LoginPresenterContext.loginWindow", false);
  Until(*app, "ref", "LoginPresenterContext.loginWindow");
  EXPECT_EQ(app->Quit(), 0);
}

class VersionMismatchTest : public SignInJourneyTest {
 protected:
  void SetUp() override {
    config.appVersion = "2.0.0";
    SignInJourneyTest::SetUp();
  }
};

TEST_F(VersionMismatchTest, AnotherVersionOnTheServerShowsTheUpdateWindow) {
  auto app = Launch();
  Until(*app, "ref", "LoginInitializer.updateWindow");
  Ok(*app, {{"op", "step"}, {"frames", 90}});
  json window = Ok(*app, {{"op", "get"}, {"ref", "LoginPresenterContext.loginWindow"}});
  EXPECT_EQ(window["active"], false);
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
