// The title screen over the reference server: the version check and its failures, the sign-in
// window and its buttons, the tap prompt, and the deep link back from the browser.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "LoginTestSupport.h"
#include "client/frame/CoroutineManager.h"
#include "client/login/LoginInitializer.h"
#include "client/login/LoginProvider.h"
#include "client/storage/JsonPrefs.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/ui/Graphic.h"

using Corvel::Application::LoginInitializer;
using Corvel::Domain::User::UserAccessToken;

namespace {

class TitleScreenTest : public LoginTest::AppScreensTest {
 protected:
  void LoadTitle() {
    engine->LoadScene("login", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }
  LoginInitializer* Title() const { return engine->FindComponent<LoginInitializer>(); }
  // Steps until the version check has ended one way or another; returns that frame.
  std::uint64_t UntilChecked() {
    EXPECT_TRUE(StepUntil([&] {
      LoginInitializer* t = Title();
      return t && (t->Presenter() || t->HasUpdate() || HasScene("popup"));
    }));
    return engine->FrameCount();
  }
  float TapAlpha() const {
    auto* g = Find("login/Canvas/TapPrompt")->GetComponent<Platform::Graphic>();
    return g->Color().a;
  }
};

TEST_F(TitleScreenTest, SignedOutShowsTheSignInWindowAfterOneSecond) {
  LoadTitle();
  EXPECT_FALSE(Active("login/Canvas/LoginWindow"));
  EXPECT_FALSE(Active("login/Canvas/UpdateWindow"));
  UntilChecked();
  ASSERT_NE(Title()->Presenter(), nullptr);
  Step(58);
  EXPECT_FALSE(Active("login/Canvas/LoginWindow"));
  Step(2);
  EXPECT_TRUE(Active("login/Canvas/LoginWindow"));
  EXPECT_FALSE(Active("login/Canvas/TapPrompt"));
  // A press without a token goes nowhere.
  PressAnywhere();
  Step(3);
  EXPECT_TRUE(OnlyScene("login"));
}

TEST_F(TitleScreenTest, EachSignInButtonStoresAFreshTokenAndOpensItsPage) {
  LoadTitle();
  UntilChecked();
  Step(60);
  Tap("login/Canvas/LoginWindow/GuestButton");
  ASSERT_TRUE(UserAccessToken::Has());
  const std::string first = UserAccessToken::Get();
  Tap("login/Canvas/LoginWindow/GuestButton");
  const std::string second = UserAccessToken::Get();
  Tap("login/Canvas/LoginWindow/GoogleButton");
  const std::string third = UserAccessToken::Get();
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  EXPECT_THAT(Platform::Browser::OpenedUrls(),
              ::testing::ElementsAre(server.WebHost() + "auth/guest?access_token=" + first,
                                     server.WebHost() + "auth/guest?access_token=" + second,
                                     server.WebHost() + "auth/google?access_token=" + third));
  // The token was saved before the page opened.
  Corvel::Data::JsonPrefs::Discard();
  UserAccessToken::ResetMemory();
  EXPECT_EQ(UserAccessToken::Get(), third);
  // Back from the browser without finishing: the token counts, a press loads "preparation".
  EXPECT_TRUE(OnlyScene("login"));
  engine->Input().PointerDown({375, 100});
  engine->Input().PointerUp({375, 100});
  engine->Frame();
  EXPECT_TRUE(StepUntil([&] { return HasScene("loading"); }, 5));
}

TEST_F(TitleScreenTest, SignedInBlinksThePromptAndAnyPressLoadsPreparation) {
  UserAccessToken::Generate();
  LoadTitle();
  UntilChecked();
  EXPECT_FALSE(Active("login/Canvas/LoginWindow"));
  Step(1);
  // The first press, even within the first second, loads "preparation" through "loading".
  PressAnywhere();
  EXPECT_TRUE(StepUntil([&] { return HasScene("loading"); }, 5));
  EXPECT_TRUE(StepUntil([&] { return HasScene("preparation"); }, 5));
}

TEST_F(TitleScreenTest, TheTapPromptBlinksOnATwoSecondCycle) {
  UserAccessToken::Generate();
  LoadTitle();
  UntilChecked();
  Step(59);
  EXPECT_FALSE(Active("login/Canvas/TapPrompt"));
  Step(1);
  ASSERT_TRUE(Active("login/Canvas/TapPrompt"));
  EXPECT_FLOAT_EQ(TapAlpha(), 1.0f);
  Step(30);
  EXPECT_NEAR(TapAlpha(), 0.5f, 0.03f);
  Step(30);
  EXPECT_NEAR(TapAlpha(), 0.0f, 0.001f);
  Step(60);
  EXPECT_NEAR(TapAlpha(), 1.0f, 0.001f);
  Step(30);
  EXPECT_NEAR(TapAlpha(), 0.5f, 0.03f);
}

TEST_F(TitleScreenTest, TwoPressesInConsecutiveFramesQueueTwoLoads) {
  UserAccessToken::Generate();
  LoadTitle();
  UntilChecked();
  auto* runner = Corvel::Application::Manager::CoroutineManager::Instance();
  std::size_t before = runner->QueuedCount();
  engine->Input().PointerDown({100, 100});
  engine->Input().PointerUp({100, 100});
  engine->Frame();
  engine->Input().PointerDown({100, 100});
  engine->Input().PointerUp({100, 100});
  engine->Frame();
  // One queued load starts per frame: the first has started, the second still waits.
  EXPECT_EQ(runner->QueuedCount(), before + 1);
}

TEST_F(TitleScreenTest, AServerDownShowsThePopupWhoseCloseReloadsTheTitle) {
  End();
  Begin(false);
  LoadTitle();
  ASSERT_TRUE(StepUntil([&] { return PopupShows(LoginInitializer::ServerFailedMessage); }));
  EXPECT_EQ(Title()->Presenter(), nullptr);
  LoginInitializer* before = Title();
  Tap("popup/Canvas/Window/CloseButton");
  ASSERT_TRUE(StepUntil([&] { return Title() && Title() != before; }, 10));
  // The reloaded title checks again and fails again.
  EXPECT_TRUE(StepUntil([&] { return PopupShows(LoginInitializer::ServerFailedMessage); }));
}

TEST_F(TitleScreenTest, AVersionThatDiffersOnlyInLetterCaseShowsTheUpdateWindow) {
  End();
  Corvel::Server::TestServer::Config config;
  config.appVersion = "1.0.0";
  // The screen's own version, copied with every other screen, differs only in letter case.
  screensDir =
      (std::filesystem::temp_directory_path() / ("corvel-screens-" + std::to_string(::getpid())))
          .string();
  std::filesystem::remove_all(screensDir);
  std::filesystem::copy(std::string(CORVEL_SOURCE_DIR) + "/screens", screensDir,
                        std::filesystem::copy_options::recursive);
  config.appVersion = "1.0.0-Beta";
  {
    std::ifstream in(screensDir + "/login.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    auto at = text.find("\"currentVersion\": \"1.0.0\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("\"currentVersion\": \"1.0.0\"").size(),
                 "\"currentVersion\": \"1.0.0-beta\"");
    std::ofstream(screensDir + "/login.json") << text;
  }
  Begin(true, config);
  UserAccessToken::Generate();
  LoadTitle();
  UntilChecked();
  EXPECT_TRUE(Title()->HasUpdate());
  EXPECT_TRUE(Active("login/Canvas/UpdateWindow"));
  EXPECT_EQ(Title()->Presenter(), nullptr);
  Step(120);
  EXPECT_FALSE(Active("login/Canvas/LoginWindow"));
  EXPECT_FALSE(Active("login/Canvas/TapPrompt"));
  PressAnywhere();
  Step(3);
  EXPECT_TRUE(OnlyScene("login"));
  // The update window's button opens the store page.
  Tap("login/Canvas/UpdateWindow/Panel/StoreButton");
  EXPECT_THAT(Platform::Browser::OpenedUrls(), ::testing::ElementsAre(server.WebHost()));
  std::filesystem::remove_all(screensDir);
}

TEST_F(TitleScreenTest, ADeepLinkOfAnyFormReloadsTheTitleOnceFromAnyScreen) {
  LoadTitle();
  UntilChecked();
  // The title screen set up twice in the run registers its handler once.
  LoadTitle();
  UntilChecked();
  for (const char* link : {"corvel://guest_authorized", "corvel://something/else?x=1"}) {
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();
    ASSERT_TRUE(OnlyScene("home"));
    Platform::DeepLinkReceiver::Instance().Deliver(link);
    ASSERT_TRUE(StepUntil([&] { return OnlyScene("login") && Title(); }, 5)) << link;
    // One link, one reload: the title screen that came up stays.
    LoginInitializer* reloaded = Title();
    Step(10);
    EXPECT_EQ(Title(), reloaded) << link;
  }
}

TEST_F(TitleScreenTest, ATokenThatCannotBeStoredOpensNoPage) {
  LoadTitle();
  UntilChecked();
  Step(60);
  {
    // A full disk, made real with the file-size limit: the save of the new token fails.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limited);
    Tap("login/Canvas/LoginWindow/GuestButton");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  EXPECT_FALSE(UserAccessToken::Has());
  EXPECT_TRUE(Platform::Browser::OpenedUrls().empty());
  EXPECT_TRUE(StepUntil(
      [&] { return PopupShows(Corvel::Domain::Login::LoginProvider::StorageFailedMessage); }));
}

}  // namespace
