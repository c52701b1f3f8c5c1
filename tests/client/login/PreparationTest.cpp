// The preparation screen over the reference server: the chain from the network check to the home
// screen or the tutorial, the download question and the picture download, and every way out.
#include <httplib.h>

#include <atomic>

#include "LoginTestSupport.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/User.h"
#include "tests/platform/net/TestHttpsServer.h"
#include "client/storage/JsonPrefsDefinition.h"
#include "client/login/PreparationInitializer.h"
#include "client/storage/PlayerPrefConstKey.h"
#include "platform/ui/Image.h"

using Corvel::Application::PlayerPrefConstKey;
using Corvel::Application::PreparationInitializer;
using Corvel::Application::Manager::GameManager;
using Corvel::Data::JsonPrefs;
using Corvel::Domain::User::UserAccessToken;

namespace {

// Runs the preparation scene frame by frame against the reference server, tapping its buttons and
// reading its texts, progress bar and the scenes that follow. Most tests sign a guest in, load the
// scene, wait for the download question and then take one way out. Bar values gather in `seen`
// across calls until a test clears it, while server traffic is judged by counting log lines. The
// last test needs neither engine nor server, as it calls the text formatters directly.
class PreparationTest : public LoginTest::AppScreensTest {
 protected:
  void LoadPreparation() {
    engine->LoadScene("preparation", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }
  // The path must name a loaded object that carries an Image, since both lookups are dereferenced
  // directly.
  float Fill(const std::string& path) const {
    return Find(path)->GetComponent<Platform::Image>()->FillAmount();
  }
  float Progress() const { return Fill("preparation/Canvas/Progress/Bar/Fill"); }
  // Steps until the progress bar shows `value`, recording every value it passes through.
  bool UntilProgress(float value, int maxFrames = 0) {
    return StepUntil(
        [&] {
          // The chain may replace the scene between two frames, and Progress() would then
          // dereference an object that is gone.
          if (!HasScene("preparation") || !Find("preparation/Canvas")) return false;
          float p = Progress();
          // Only changes are kept: samples of 0.3, 0.3, 0.8 are stored as 0.3, 0.8. Sampling
          // happens between frames, so values the bar passes within one frame do not appear.
          if (seen.empty() || std::abs(seen.back() - p) > 1e-4f) seen.push_back(p);
          return std::abs(p - value) < 1e-4f;
        },
        maxFrames);
  }
  bool Question() const { return Active("preparation/Canvas/DownloadQuestion"); }
  // Matches by substring, so the query mark matters: "/api/user?" does not count calls to
  // "/api/user/is_login".
  int ServerCalls(const std::string& path) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) {
      if (line.find(path) != std::string::npos) ++n;
    }
    return n;
  }

  std::vector<float> seen;
};

// The lengths must agree before elements are compared, which also keeps the index valid for both
// lists. The tolerance of 1e-4 absorbs float rounding.
MATCHER_P(ProgressSteps, expected, "") {
  if (arg.size() != expected.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (std::abs(arg[i] - expected[i]) > 1e-4f) return false;
  }
  return true;
}

TEST_F(PreparationTest, AFirstRunAsksBeforeDownloadingAndEndsOnTheTutorial) {
  SignInAsGuest(UserAccessToken::Generate());
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  EXPECT_NEAR(Progress(), 0.3f, 1e-4f);
  EXPECT_EQ(TextOf("preparation/Canvas/Progress/Status"),
            "カードの画像が保存されているかチェックしています。");
  EXPECT_THAT(TextOf("preparation/Canvas/DownloadQuestion/Window/Message"),
              ::testing::StartsWith("追加ダウンロードをします。\n（約 "));
  EXPECT_FALSE(GameManager::Instance()->HasCompletedPreparation());

  Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
  EXPECT_FALSE(Question());
  EXPECT_TRUE(Active("preparation/Canvas/DownloadWindow"));
  EXPECT_EQ(TextOf("preparation/Canvas/Progress/Status"), "カード画像をダウンロードしています。\n");
  // The indicator shows the share still waiting; it closes once nothing waits.
  std::vector<std::string> percents;
  ASSERT_TRUE(StepUntil([&] {
    if (!HasScene("preparation") || !Find("preparation/Canvas")) return false;
    std::string p = TextOf("preparation/Canvas/DownloadWindow/Window/Percent");
    if (percents.empty() || percents.back() != p) percents.push_back(p);
    return !Active("preparation/Canvas/DownloadWindow");
  }));
  ASSERT_GE(percents.size(), 2u);
  EXPECT_THAT(percents.back(), ::testing::MatchesRegex("[0-9]+\\.[0-9][0-9]%"));
  ASSERT_TRUE(UntilProgress(0.8f));
  // A new user's holdings are asked for before the tutorial: a wait for the server.
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("tutorial"); }));
  EXPECT_TRUE(GameManager::Instance()->HasCompletedPreparation());
  EXPECT_TRUE(JsonPrefs::ContainsKey(PlayerPrefConstKey::LastLoginDate));
  // Every picture of the catalogue is now cached.
  auto cards = Corvel::Application::Manager::CardManager::Instance().CardList();
  ASSERT_TRUE(cards);
  for (const auto& card : *cards) {
    EXPECT_TRUE(Corvel::Scripts::Domain::CardResourceManager::ExistsLocalImage(*card))
        << card->Id();
  }
}

TEST_F(PreparationTest, WithEveryPictureCachedItGoesStraightToHome) {
  SignInAsGuest(UserAccessToken::Generate());
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("tutorial"); }));

  // A later preparation in the same run, the tutorial done: the user is known, nothing is missing.
  JsonPrefs::SetString(PlayerPrefConstKey::FirstGacha, "already");
  // Baselines taken after the first preparation has finished. Equal counts at the end show that
  // the second one asked the server neither for the login check nor for the user.
  const int loginChecks = ServerCalls("/api/user/is_login");
  const int userCalls = ServerCalls("/api/user?");
  seen.clear();
  LoadPreparation();
  // The way home fills the bar to 1.0, whereas the first run, which ends on the tutorial, is
  // awaited at 0.8.
  ASSERT_TRUE(UntilProgress(1.0f));
  // Every step answers at once here: the whole chain runs before the first frame is drawn.
  EXPECT_THAT(seen, ProgressSteps(std::vector<float>{1.0f}));
  ASSERT_TRUE(StepUntil([&] { return HasScene("home") && !HasScene("loading"); }, 10));
  EXPECT_TRUE(HasScene("OverlayMenu"));
  EXPECT_EQ(ServerCalls("/api/user/is_login"), loginChecks);
  EXPECT_EQ(ServerCalls("/api/user?"), userCalls);
}

TEST_F(PreparationTest, TheTitleButtonOfTheQuestionLoadsTheTitleScreen) {
  SignInAsGuest(UserAccessToken::Generate());
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  Tap("preparation/Canvas/DownloadQuestion/Window/TitleButton");
  EXPECT_TRUE(StepUntil([&] { return OnlyScene("login"); }, 3));
  // Going back to the title is not a sign-out, so the stored token survives.
  EXPECT_TRUE(UserAccessToken::Has());
}

TEST_F(PreparationTest, SignInFailuresRemoveTheTokenAndLeadToTheTitle) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
    bool tokenKept;
  } cases[] = {
      {"no token stored", [] {}, PreparationInitializer::NoTokenMessage, false},
      {"a token the server does not know", [] { UserAccessToken::Generate(); },
       PreparationInitializer::SignedOutMessage, false},
      {"no network",
       [] {
         // A token is stored first so that the check below can tell a kept token from one that
         // never existed.
         UserAccessToken::Generate();
         Platform::Reachability::SetOverride(false);
       },
       PreparationInitializer::NetworkLostMessage, true},
  };
  for (const Case& c : cases) {
    // SetUp has already begun a session, so even the first case ends one before beginning its own.
    // The restart also clears the token, the popup state and the reachability override, so no case
    // inherits them from the one before.
    End();
    Begin();
    c.arrange();
    LoadPreparation();
    ASSERT_TRUE(StepUntil([&] { return PopupShows(c.message); })) << c.what;
    Tap("popup/Canvas/Window/CloseButton");
    EXPECT_TRUE(StepUntil([&] { return HasScene("login") && !HasScene("preparation"); }, 20))
        << c.what;
    EXPECT_EQ(UserAccessToken::Has(), c.tokenKept) << c.what;
  }
}

TEST_F(PreparationTest, AStoppedChainOffersTheWayBackToTheTitle) {
  // The token is generated but never signed in on the server, which is what brings up the
  // signed-out message.
  UserAccessToken::Generate();
  LoadPreparation();
  EXPECT_FALSE(Active("preparation/Canvas/ReturnButton"));
  ASSERT_TRUE(StepUntil([&] { return PopupShows(PreparationInitializer::SignedOutMessage); }));
  EXPECT_FALSE(Active("preparation/Canvas/ReturnButton"));
  // Dismissed by the area around it: the acknowledgement does not run, the chain has stopped.
  engine->Input().PointerDown({20, 20});
  engine->Input().PointerUp({20, 20});
  engine->Frame();
  // The button appears only after the popup is dismissed; both checks above find it hidden before
  // that.
  ASSERT_TRUE(StepUntil([&] { return Active("preparation/Canvas/ReturnButton"); }, 30));
  // The same message closed by its button removes the token, as the sign-in failure cases expect.
  // Dismissing it from outside skips that action, so the token stays.
  EXPECT_TRUE(UserAccessToken::Has());
  Tap("preparation/Canvas/ReturnButton");
  EXPECT_TRUE(StepUntil([&] { return OnlyScene("login"); }, 3))
      << ::testing::PrintToString(Scenes());
}

TEST_F(PreparationTest, AServerFailureMidwayStopsWithTheWayBack) {
  SignInAsGuest(UserAccessToken::Generate());
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  // Stopped only after the first run has reached the question, so sign-in has succeeded and the
  // failure falls in the middle of the second chain.
  server.Stop();
  // The size request fails on a second preparation: only the request layer's popup is shown.
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return HasScene("popup") && Active("popup/Canvas/Window"); }));
  Tap("popup/Canvas/Window/CloseButton");
  EXPECT_TRUE(StepUntil([&] { return Active("preparation/Canvas/ReturnButton"); }, 60));
}

// A user who made the tutorial's draw on another install: the server holds cards, this device
// has no "FirstGacha", and the server would refuse the free draw again.
TEST_F(PreparationTest, AReturningUserOnANewInstallGoesHomeNotToTheTutorial) {
  const std::string token = UserAccessToken::Generate();
  SignInAsGuest(token);
  httplib::SSLClient http("127.0.0.1", server.Port());
  http.set_ca_cert_path(server.CaFile().c_str());
  auto drawn = http.Get("/api/gacha?access_token=" + token + "&series_id=tutorial&count=7");
  ASSERT_TRUE(drawn);
  ASSERT_EQ(drawn->status, 200) << drawn->body;
  ASSERT_FALSE(JsonPrefs::ContainsKey(PlayerPrefConstKey::FirstGacha));

  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
  ASSERT_TRUE(StepUntil([&] { return HasScene("home") && !HasScene("loading"); }))
      << ::testing::PrintToString(Scenes());
  EXPECT_TRUE(HasScene("OverlayMenu"));
  EXPECT_FALSE(HasScene("tutorial"));
  EXPECT_FALSE(GameManager::Instance()->HoldingCardList().empty());
  EXPECT_EQ(ServerCalls("series_id=tutorial"), 1);
}

// The preference file cannot be replaced (its name is taken by a folder, which fails the same
// way for every user, root included): preparation ends on the storage popup, whose close button
// leads to the title screen.
TEST_F(PreparationTest, ATodaysLoginThatCannotBeSavedLeadsBackToTheTitle) {
  SignInAsGuest(UserAccessToken::Generate());
  JsonPrefs::SetString(PlayerPrefConstKey::FirstGacha, "already");
  JsonPrefs::Save();
  const std::filesystem::path prefs = Corvel::Data::JsonPrefsDefinition::FilePath();
  std::filesystem::remove(prefs);
  std::filesystem::create_directories(prefs / "taken");

  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
  ASSERT_TRUE(StepUntil([&] { return PopupShows(PreparationInitializer::StorageFailedMessage); }))
      << ::testing::PrintToString(Scenes()) << " " << PopupText();
  EXPECT_FALSE(HasScene("home"));
  EXPECT_FALSE(GameManager::Instance()->HasCompletedPreparation());
  Tap("popup/Canvas/Window/CloseButton");
  EXPECT_TRUE(StepUntil([&] { return OnlyScene("login"); }, 20))
      << ::testing::PrintToString(Scenes());
  std::filesystem::remove_all(prefs);
}

// The catalogue's first-use refresh and preparation's own are both in flight; the reference
// server never fails one of two alike requests, so a scripted host answers the first card list
// with 503 and the second with the catalogue. Preparation goes on with the list that came.
TEST_F(PreparationTest, AFailedCatalogueRefreshBesideOneThatSucceedsDoesNotStopPreparation) {
  End();
  Begin(false);
  NetTest::TestHttpsServer host;
  std::atomic<int> cardLists{0};
  host.Routes().Get("/api/cards", [&](const httplib::Request&, httplib::Response& res) {
    if (cardLists++ == 0) {
      res.status = 503;
      return;
    }
    res.set_content(R"({"status":"OK","message":"","data":[
        {"id":"c1","display_name":"first","asset_bundle_path":"cards/front/c1.jpg"}]})",
                    "application/json");
  });
  host.Start();
  Platform::Settings::Set("api_base", host.Url("/api/"));
  Platform::Settings::Set("image_host", "127.0.0.1:" + std::to_string(host.Port()));
  Platform::HttpClientOptions options;
  options.caFile = host.CaFile();
  client = std::make_unique<Platform::HttpClient>(options);
  Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());
  std::filesystem::create_directories(dir / "cache" / "cards" / "front");
  std::ofstream(dir / "cache" / "cards" / "front" / "c1.jpg") << "cached";
  // The user is known in this run and the tutorial done: the catalogue is the first request.
  auto user = Corvel::Scripts::Data::Decode<Corvel::Scripts::Data::Entity::User>(
      R"({"id":"u1","name":"someone"})");
  ASSERT_TRUE(user) << user.Error();
  GameManager::Instance()->SetLoginUser(
      std::make_shared<Corvel::Scripts::Data::Entity::User>(user.Value()));
  JsonPrefs::SetString(PlayerPrefConstKey::FirstGacha, "already");

  LoadPreparation();
  ASSERT_TRUE(UntilProgress(1.0f)) << ::testing::PrintToString(seen);
  EXPECT_EQ(cardLists.load(), 2);
  EXPECT_FALSE(Find("preparation/Canvas") && Active("preparation/Canvas/ReturnButton"));
  ASSERT_TRUE(StepUntil([&] { return HasScene("home"); }));
  host.Stop();
}

// Front pictures cannot be saved (the folder they go to is taken by a file, which fails as a
// full disk does): the user is told once, with what to do, before the screen changes; the next
// preparation in the run asks about the size of what is still missing, not the server's total.
TEST_F(PreparationTest, PicturesThatCouldNotBeSavedAreSaidOnceAndTheirSizeIsAskedNext) {
  SignInAsGuest(UserAccessToken::Generate());
  std::filesystem::create_directories(dir / "cache" / "cards");
  std::ofstream(dir / "cache" / "cards" / "front") << "taken";
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  const std::string serverTotal = TextOf("preparation/Canvas/DownloadQuestion/Window/Message");
  Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
  ASSERT_TRUE(StepUntil([&] { return PopupShows(PreparationInitializer::PicturesNotSavedMessage); }))
      << ::testing::PrintToString(Scenes());
  EXPECT_TRUE(HasScene("preparation")) << "the notice must be read before the screen changes";
  Tap("popup/Canvas/Window/CloseButton");
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("tutorial"); }))
      << ::testing::PrintToString(Scenes());
  EXPECT_FALSE(PopupShows(PreparationInitializer::PicturesNotSavedMessage));

  std::uintmax_t fronts = 0;
  for (const auto& e :
       std::filesystem::directory_iterator(server.DataDir() / "pictures" / "cards" / "front")) {
    fronts += e.file_size();
  }
  ASSERT_GT(fronts, 0u);
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  const std::string asked = TextOf("preparation/Canvas/DownloadQuestion/Window/Message");
  EXPECT_EQ(asked, PreparationInitializer::DownloadQuestion(double(float(double(fronts) /
                                                                         (1024.0 * 1024.0)))));
  EXPECT_NE(asked, serverTotal);
}

// The image host cannot be reached: the notice gives the retry hint instead, once.
TEST_F(PreparationTest, PicturesThatCouldNotBeFetchedAreSaidOnceWithTheRetryHint) {
  SignInAsGuest(UserAccessToken::Generate());
  Platform::Settings::Set("image_host", "127.0.0.1:1");
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
  ASSERT_TRUE(
      StepUntil([&] { return PopupShows(PreparationInitializer::PicturesNotFetchedMessage); }))
      << ::testing::PrintToString(Scenes());
  EXPECT_TRUE(HasScene("preparation"));
  Tap("popup/Canvas/Window/CloseButton");
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("tutorial"); }))
      << ::testing::PrintToString(Scenes());
  EXPECT_FALSE(HasScene("popup"));
}

// A catalogue large enough that pictures arrive, and give their pixels back, while later cards
// are still being taken from the queue: every one of them counts as saved, none as failed.
class LargeCataloguePreparationTest : public PreparationTest {
 protected:
  void SetUp() override {
    Corvel::Server::TestServer::Config config;
    config.cards = 60;
    Begin(true, config);
  }
};

TEST_F(LargeCataloguePreparationTest, PicturesThatArrivedEarlyAreNotReportedAsFailed) {
  SignInAsGuest(UserAccessToken::Generate());
  LoadPreparation();
  ASSERT_TRUE(StepUntil([&] { return Question(); }));
  Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("tutorial") || HasScene("popup"); }))
      << ::testing::PrintToString(Scenes());
  EXPECT_FALSE(HasScene("popup"))
      << "a popup was shown after a download in which every picture was saved";
  EXPECT_FALSE(Logged("card pictures were not saved"));
}

TEST(PreparationTexts, TheDownloadQuestionAndTheIndicatorAreFormattedAsShown) {
  struct Case {
    double megabytes;
    const char* text;
  } cases[] = {
      {12.345, "追加ダウンロードをします。\n（約 12.35 MB)"},
      {0.004, "追加ダウンロードをします。\n（約 0.00 MB)"},
      {0, "追加ダウンロードをします。\n（約 50.0 MB）"},
      {std::nan(""), "追加ダウンロードをします。\n（約 50.0 MB）"},
      {1234.5, "追加ダウンロードをします。\n（約 1234.50 MB)"},
  };
  // Sizes are printed with two decimals, 12.345 giving 12.35. Zero and NaN select a fixed 50.0
  // text that ends in a full-width bracket, unlike the others. 0.004 prints as 0.00 yet keeps the
  // normal form, so the choice depends on the value and not on its rounded text.
  for (const Case& c : cases) {
    EXPECT_EQ(PreparationInitializer::DownloadQuestion(c.megabytes), c.text) << c.megabytes;
  }
  EXPECT_EQ(PreparationInitializer::IndicatorText(1.0), "100.00%");
  EXPECT_EQ(PreparationInitializer::IndicatorText(0.5), "50.00%");
  // The share is multiplied by 100 and not clamped, so 1.5 reads 150.00%.
  EXPECT_EQ(PreparationInitializer::IndicatorText(1.5), "150.00%");
  EXPECT_EQ(PreparationInitializer::IndicatorText(0.0), "0.00%");
}

}  // namespace
