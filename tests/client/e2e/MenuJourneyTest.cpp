// The menu as a user meets it, through the client binary's automation driver against the
// reference server: opened from the footer over the home screen and closed again, the name and
// short message windows with their limits, what reaches the server, the page links, the account
// link through the development Google page, and the cache clear. Objects are named by component
// field (ref) or by the text they show (label).
#include <gmock/gmock.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/JourneySteps.h"
#include "tests/support/TempDirectory.h"

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

class MenuJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(dir.Path() / "server"); }
  void TearDown() override {
    app.reset();
    server.Stop();
  }

  json Ok(const json& command) { return Corvel::Testing::Journey::Ok(*app, command); }
  // Steps until the object is active (or not) and, when given, shows `text`. Headless frames
  // run far faster than the network: the bound is real time (within the harness's own bound on
  // an answer, so a miss is reported by the driver, naming what it waited for).
  void Until(const char* key, const std::string& name, bool active = true,
             const std::string& text = {}) {
    json command = {{"op", "until"},
                    {key, name},
                    {"active", active},
                    {"timeout_s", 50},
                    {"max_frames", 100000000}};
    if (!text.empty()) command["text"] = text;
    Ok(command);
  }
  void Tap(const char* key, const std::string& name) { Ok({{"op", "tap"}, {key, name}}); }
  void Step(int frames) { Ok({{"op", "step"}, {"frames", frames}}); }
  std::vector<std::string> Scenes() {
    return Ok({{"op", "scenes"}})["scenes"].get<std::vector<std::string>>();
  }
  json Get(const char* key, const std::string& name) { return Ok({{"op", "get"}, {key, name}}); }
  std::string Text(const char* key, const std::string& name) {
    json got = Get(key, name);
    return got["text"].is_string() ? got["text"].get<std::string>() : std::string();
  }
  std::vector<std::string> BrowserUrls() {
    return Ok({{"op", "browser"}})["urls"].get<std::vector<std::string>>();
  }
  int ServerCalls(const std::string& part) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(part) != std::string::npos;
    return n;
  }

  fs::path Cache() const { return dir / "cache"; }
  fs::path PrefsFile() const { return Cache() / "Corvel.Corvel.sd.json"; }
  // Card pictures below the cache directory.
  int Pictures() const {
    int n = 0;
    if (!fs::exists(Cache())) return 0;
    for (auto& e : fs::recursive_directory_iterator(Cache())) {
      auto ext = e.path().extension();
      n += e.is_regular_file() && (ext == ".jpg" || ext == ".png");
    }
    return n;
  }
  // A guest signed in on the server whose token the device holds, the first draw made (the
  // tutorial is behind it): the state a returning player starts the app in.
  void ReturningGuest() {
    server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + kToken);
    fs::create_directories(Cache());
    json store = {{"keys", {"UserLogin_AccessToken", "FirstGacha"}},
                  {"values", {kToken, "already"}}};
    std::ofstream(PrefsFile(), std::ios::binary) << "\xEF\xBB\xBF" << store.dump() << "\n";
  }
  void Launch() { app = Corvel::Testing::Journey::Launch(server, Cache()); }
  // From the title screen with a token stored: the tap, the preparation (with the picture
  // download when it asks), home with the overlay.
  void ThroughPreparationToHome(bool expectDownload) {
    Until("ref", "LoginPresenterContext.tapObject");
    Ok({{"op", "press"}, {"x", 375}, {"y", 300}});
    if (expectDownload) {
      Until("ref", "PreparationInitializer.modal");
      Tap("label", "ダウンロード");
    }
    const int bonusCalls = ServerCalls("/api/request/login_bonus");
    HomeSettled(bonusCalls + 1);
    // The day's first home grants the login bonus with a popup whose close loads home again.
    if (Contains(Scenes(), "popup")) {
      Tap("label", "閉じる");
      HomeSettled(bonusCalls + 2);
    }
    ASSERT_THAT(Scenes(), ::testing::ElementsAre("home", "OverlayMenu"));
  }
  // Home and its overlay are up and the server has answered home's login-bonus question number
  // `bonusCalls`, with a few frames for the answer to arrive.
  void HomeSettled(int bonusCalls) {
    Until("path", "home/Canvas");
    Until("ref", "OverlayMenuContext.menuButton");
    for (int i = 0; i < 4000 && ServerCalls("/api/request/login_bonus") < bonusCalls; ++i) Step(5);
    ASSERT_GE(ServerCalls("/api/request/login_bonus"), bonusCalls);
    Step(30);
  }
  static bool Contains(const std::vector<std::string>& scenes, const std::string& name) {
    return std::find(scenes.begin(), scenes.end(), name) != scenes.end();
  }
  void OpenMenu() {
    Tap("label", "メニュー");
    Until("ref", "MenuInitializer.nameButton");
    // The name button is offered once the menu's guard has run, before its first frame.
    EXPECT_EQ(Get("ref", "MenuInitializer.nameButton")["interactable"], true);
  }
  // Waits for the confirm dialog and presses the option with this caption. The dialog's captions
  // lie beside its buttons, not on them, so the option is found by its place and its caption
  // checked.
  void TapOption(const std::string& caption) {
    Until("label", caption);
    for (int i = 1; i <= 2; ++i) {
      std::string option = "confirm/Canvas/Window/Options/Option" + std::to_string(i);
      if (Text("path", option + "/Label") == caption) {
        Tap("path", option + "/Button");
        return;
      }
    }
    ADD_FAILURE() << "no option " << caption;
  }
  // The user record the server holds for the token.
  json ServerUser(const std::string& token = kToken) {
    httplib::SSLClient client("127.0.0.1", server.Port());
    client.set_ca_cert_path(server.CaFile().c_str());
    client.enable_server_certificate_verification(true);
    auto answer = client.Get(("/api/user?access_token=" + token).c_str());
    EXPECT_TRUE(answer && answer->status == 200);
    return answer ? json::parse(answer->body)["data"] : json();
  }
  // Sends `name` through the name window and waits until the refreshed user shows it.
  void ChangeName(const std::string& name) {
    Tap("ref", "MenuInitializer.nameButton");
    Until("ref", "ChangeNameUi.inputField");
    Ok({{"op", "type"}, {"ref", "ChangeNameUi.inputField"}, {"text", name}});
    Step(1);
    EXPECT_EQ(Text("ref", "ChangeNameUi.textCounter"), "20/20") << name;
    Tap("ref", "ChangeNameUi.updateButton");
    Until("ref", "MenuInitializer.nameUploadWindow", false);
    // The menu's own row shows the signed-in user's name as the session holds it.
    Until("path", "menu/Canvas/Sheet/ProfileGroup/MyPageButton/UserName", true, name);
  }

  TempDirectory dir{"menu-journey"};
  Corvel::Server::TestServer server;
  std::unique_ptr<AutomationProcess> app;
};

TEST_F(MenuJourneyTest, TheMenuOpensOverHomeClosesAgainAndOpensEveryPage) {
  ReturningGuest();
  Launch();
  ThroughPreparationToHome(true);
  const std::vector<std::string> below = Scenes();
  EXPECT_THAT(below, ::testing::ElementsAre("home", "OverlayMenu"));
  const std::string header = Text("ref", "OverlayMenuContext.userNameText");
  const int homeLoads = ServerCalls("/api/request/login_bonus");

  OpenMenu();
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("home", "OverlayMenu", "menu"));
  Tap("ref", "MenuInitializer.closeButton");
  Until("ref", "MenuInitializer", false);
  Step(5);
  EXPECT_EQ(Scenes(), below);
  EXPECT_EQ(Text("ref", "OverlayMenuContext.userNameText"), header);
  EXPECT_EQ(ServerCalls("/api/request/login_bonus"), homeLoads) << "home was not loaded again";

  OpenMenu();
  struct Case {
    const char* label;
    const char* page;
  } cases[] = {
      {"公式サイト", "info/home"},
      {"クラブ公式サイト", "info/club"},
      {"お問い合わせ", "info/support"},
      {"利用規約", "info/terms"},
      {"プライバシーポリシー", "info/privacy"},
      {"法令に基づく表記", "info/legal"},
      {"クレジット", "info/credits"},
  };
  httplib::SSLClient web("127.0.0.1", server.Port());
  web.set_ca_cert_path(server.CaFile().c_str());
  web.enable_server_certificate_verification(true);
  for (const Case& c : cases) {
    Tap("label", c.label);
    std::vector<std::string> urls = BrowserUrls();
    ASSERT_FALSE(urls.empty()) << c.label;
    EXPECT_EQ(urls.back(), server.WebHost() + c.page) << c.label;
    auto page = web.Get((std::string("/") + c.page).c_str());
    ASSERT_TRUE(page) << c.page;
    EXPECT_EQ(page->status, 200) << c.page;
  }
  EXPECT_EQ(BrowserUrls().size(), std::size(cases));
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("home", "OverlayMenu", "menu"));
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(MenuJourneyTest, TheNameAndTheShortMessageWithinAndOverTheirLimits) {
  ReturningGuest();
  Launch();
  ThroughPreparationToHome(true);
  OpenMenu();

  // 21 elements: the popup, and nothing sent; the window keeps the text.
  const int names = ServerCalls("/api/user/change_name");
  Tap("ref", "MenuInitializer.nameButton");
  Until("ref", "ChangeNameUi.inputField");
  Ok({{"op", "type"},
      {"ref", "ChangeNameUi.inputField"},
      {"text", "あいうえおかきくけこさしすせそたちつてとな"}});
  Step(1);
  EXPECT_EQ(Text("ref", "ChangeNameUi.textCounter"), "21/20");
  Tap("ref", "ChangeNameUi.updateButton");
  Until("label", "ユーザー名を20文字を超える文字数にすることはできません。");
  Tap("label", "閉じる");
  Until("label", "ユーザー名を20文字を超える文字数にすることはできません。", false);
  EXPECT_EQ(Get("ref", "MenuInitializer.nameUploadWindow")["active"], true);
  Tap("path", "menu/Canvas/NameWindow/Window/CloseButton");
  EXPECT_EQ(ServerCalls("/api/user/change_name"), names) << "nothing sent";

  // Exactly 20: Japanese, a letter with a combining accent, emoji outside the basic plane; and
  // the characters a query would split on, which must arrive as typed.
  const std::string names20[] = {
      "コルベル太郎e\xCC\x81\xF0\x9F\x98\x80\xF0\x9F\x8F\x86か\xE3\x82\x99山田花子です！ok!",
      "A&B#C?D/E & F#G?H/IJ",
  };
  for (const std::string& name : names20) {
    ChangeName(name);
    EXPECT_EQ(ServerUser()["name"], name);
  }

  // The short message: 101 refused, 100 sent; the window stays open after sending.
  std::string message;
  for (int i = 0; i < 20; ++i) message += "応援e\xCC\x81\xF0\x9F\x8E\x89!";
  const int messages = ServerCalls("/api/user/change_message");
  Tap("label", "ひとことの変更");
  Until("ref", "ShortMessageUploadWindow.textField");
  Ok({{"op", "type"}, {"ref", "ShortMessageUploadWindow.textField"}, {"text", message + "x"}});
  Step(1);
  EXPECT_EQ(Text("ref", "ShortMessageUploadWindow.textCounter"), "101/100");
  Tap("ref", "ShortMessageUploadWindow.updateButton");
  Until("label", "ひとことは100文字以内で設定して下さい。");
  Tap("label", "閉じる");
  Until("label", "ひとことは100文字以内で設定して下さい。", false);
  EXPECT_EQ(ServerCalls("/api/user/change_message"), messages);
  Ok({{"op", "type"}, {"ref", "ShortMessageUploadWindow.textField"}, {"text", message}});
  Step(1);
  EXPECT_EQ(Text("ref", "ShortMessageUploadWindow.textCounter"), "100/100");
  Tap("ref", "ShortMessageUploadWindow.updateButton");
  for (int i = 0; i < 3000 && ServerUser()["short_message"] != message; ++i) Step(5);
  EXPECT_EQ(ServerUser()["short_message"], message);
  EXPECT_EQ(Get("ref", "MenuInitializer.shortMessageUploadWindow")["active"], true);
  Tap("path", "menu/Canvas/ShortMessageWindow/Window/CloseButton");

  // The header shows the new name once the next screen is built.
  Tap("ref", "MenuInitializer.closeButton");
  Until("ref", "MenuInitializer", false);
  Tap("label", "ホーム");
  Until("ref", "OverlayMenuContext.userNameText", true, names20[1]);
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("home", "OverlayMenu"));
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(MenuJourneyTest, TheAccountLinkLeavesForTheTitleAndLinksTheSameUserToGoogle) {
  ReturningGuest();
  const json guest = ServerUser();
  ASSERT_EQ(guest["google_auth_id"], "");
  Launch();
  ThroughPreparationToHome(true);
  OpenMenu();
  Tap("ref", "MenuInitializer.linkButton");
  Until("ref", "LinkWindow.googleAuthButton");
  Tap("ref", "LinkWindow.googleAuthButton");
  Until("ref", "LoginPresenterContext.tapObject");
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("login"));
  std::vector<std::string> urls = BrowserUrls();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], server.WebHost() + "auth/google?access_token=" + kToken + "&link=true");

  // The browser's part: the development Google page links the guest account.
  const std::string back = server.FollowSignInPage(urls[0], {{"identity", "fan@example.com"}});
  EXPECT_EQ(back, "corvel://google_authorized");
  Ok({{"op", "deeplink"}, {"url", back}});
  // The reloaded title hides its prompt until its own version check has passed.
  Until("ref", "LoginPresenterContext.tapObject", false);
  const int userFetches = ServerCalls("/api/user?");
  ThroughPreparationToHome(false);
  // Preparation keeps the session's user record; the overlay's guard fetches the linked one.
  for (int i = 0; i < 2000 && ServerCalls("/api/user?") == userFetches; ++i) Step(5);
  Step(30);
  const json linked = ServerUser();
  EXPECT_EQ(linked["id"], guest["id"]) << "the same user";
  EXPECT_NE(linked["google_auth_id"], "");

  // Linked now: the menu offers no second link.
  OpenMenu();
  EXPECT_EQ(Get("ref", "MenuInitializer.linkButton")["interactable"], false);
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(MenuJourneyTest, CacheClearCancelledAndRunDeletesThePicturesAndKeepsTheSignIn) {
  ReturningGuest();
  Launch();
  ThroughPreparationToHome(true);
  const int pictures = Pictures();
  ASSERT_GT(pictures, 0);

  OpenMenu();
  Tap("ref", "MenuInitializer.cacheClearButton");
  TapOption("キャンセル");
  Until("path", "confirm/Canvas", false);
  Step(5);
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("home", "OverlayMenu", "menu"));
  EXPECT_EQ(Pictures(), pictures);

  Tap("ref", "MenuInitializer.cacheClearButton");
  TapOption("実行する");
  // Every screen is replaced by the cache clearing, which ends on the title screen, signed in.
  Until("ref", "LoginPresenterContext.tapObject");
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("login"));
  EXPECT_EQ(Pictures(), 0);
  ASSERT_TRUE(fs::exists(PrefsFile()));
  std::ifstream in(PrefsFile(), std::ios::binary);
  std::string prefs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(prefs.find(kToken), std::string::npos) << "the token survives";

  // The next preparation asks to download the pictures again.
  const int downloads = ServerCalls("/cards/");
  ThroughPreparationToHome(true);
  EXPECT_GT(ServerCalls("/cards/"), downloads);
  EXPECT_GT(Pictures(), 0);
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
