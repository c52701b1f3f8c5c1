// The client's request layer against the reference server over loopback HTTPS: sign-in through
// the web page (the browser's part, done by the test server's FollowSignInPage), then the calls
// of a session.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "client/api/ApiHttpClient.h"
#include "client/api/CardController.h"
#include "client/api/GachaController.h"
#include "client/api/MarketController.h"
#include "client/api/UserController.h"
#include "client/dialogs/PopupManager.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/media/Texture.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "server/TestServer.h"

using namespace Corvel::Scripts::Controller;
using namespace Corvel::Scripts::Data::Entity;
using Corvel::Domain::User::UserAccessToken;

namespace {

// Runs the client's real request code against a server started inside the test process. SetUp
// points the settings at that server and registers one HttpClient for the whole API layer. The
// client is polled from an engine pump, so answers arrive only while frames run. Await builds on
// this: it starts a callback-style call, steps frames through StepUntil until one of the two
// callbacks has fired, and hands back the value, so the tests read as a plain sequence of calls.
class ReferenceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-e2e-XXXXXX").string();
    // mkdtemp writes the final name over the X's in this buffer, so dir can be taken from pattern
    // only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Platform::Settings::Set("cache_dir", (dir / "cache").string());
    // Preferences, token and popup manager are process-wide and outlive a fixture, so each test
    // resets them, after cache_dir names its own directory.
    Corvel::Data::JsonPrefs::Discard();
    UserAccessToken::ResetMemory();
    Corvel::Application::Manager::PopupManager::ResetStatics();

    server.Start(dir / "server");
    Platform::Settings::Set("api_base", server.ApiBase());
    Platform::Settings::Set("web_host", server.WebHost());
    Platform::HttpClientOptions options;
    options.caFile = server.CaFile().string();
    client = std::make_unique<Platform::HttpClient>(options);
    Core::ApiHttpClient::Use(client.get());

    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/tests/client/e2e/screens");
    // The pump uses the client through this, so the client has to outlive the engine.
    engine->AddPump([this] { client->Poll(std::chrono::milliseconds(2)); });
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }

  void TearDown() override {
    // The order matters: the engine goes first because its pump polls the client, then the
    // registered pointer is cleared, and only then is the client destroyed.
    engine.reset();
    Core::ApiHttpClient::Use(nullptr);
    client.reset();
    server.Stop();
    Corvel::Data::JsonPrefs::Discard();
    UserAccessToken::ResetMemory();
    std::filesystem::remove_all(dir);
    Platform::Settings::Set("cache_dir", "");
  }

  // What the phone's browser and its user do with the sign-in page the app opens.
  void SignInAsGuest(const std::string& token) {
    std::string back;
    ASSERT_NO_THROW(
        back = server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + token));
    EXPECT_EQ(back, "corvel://guest_authorized");
  }

  // The bound counts frames, not time. done runs before each frame and once more at the end, so it
  // must be repeatable without side effects; if it already holds, no frame runs.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) engine->Frame();
    return done();
  }

  // T must be default constructible: after an error or a timeout the test is marked failed but
  // goes on with T{}, which is null for a shared_ptr. Callers that dereference the result assert
  // it first.
  template <class T>
  T Await(const std::function<void(std::function<void(T)>,
                                   std::function<void(const std::string&)>)>& call) {
    std::optional<T> result;
    std::string error;
    bool failed = false;
    call([&](T value) { result = std::move(value); },
         [&](const std::string& e) {
           error = e;
           // A separate flag, so that an error with an empty message still ends the wait.
           failed = true;
         });
    EXPECT_TRUE(StepUntil([&] { return result.has_value() || failed; }));
    EXPECT_FALSE(failed) << error;
    return result.value_or(T{});
  }

  std::filesystem::path dir;
  Corvel::Server::TestServer server;
  std::unique_ptr<Platform::HttpClient> client;
  std::unique_ptr<Platform::Engine> engine;
};

}  // namespace

TEST_F(ReferenceServerTest, ASessionFromSignInToTheMarket) {
  std::string token = UserAccessToken::Generate();
  // The same call answers false until the browser's part has bound the token on the server, and
  // true after it.
  EXPECT_FALSE(Await<bool>([](auto ok, auto err) { UserController::IsLoginRequest(ok, err); }));
  SignInAsGuest(token);
  EXPECT_TRUE(Await<bool>([](auto ok, auto err) { UserController::IsLoginRequest(ok, err); }));

  auto user = Await<std::shared_ptr<IUser>>(
      [](auto ok, auto err) { UserController::GetUserRequest(ok, err); });
  ASSERT_TRUE(user);
  EXPECT_FALSE(user->Id().empty());
  const int coins = user->Coin();
  EXPECT_GE(coins, 10);

  auto cards = Await<std::vector<std::shared_ptr<const ICard>>>(
      [](auto ok, auto err) { CardController::GetAllCardList(ok, err); });
  ASSERT_EQ(cards.size(), 12u);

  // A card picture from the image host decodes at the card size.
  auto picture =
      client->Send("GET", "https://" + server.ImageHost() + "/" + cards[0]->AssetBundlePath());
  // This request goes straight to the client and has no callbacks, so completion is polled while
  // frames drive the transfer.
  ASSERT_TRUE(StepUntil([&] { return picture->IsDone(); }));
  ASSERT_EQ(picture->StatusCode(), 200) << picture->Error();
  Platform::Texture texture(654, 910, Platform::PixelFormat::RGB24);
  std::string decodeError;
  ASSERT_TRUE(texture.LoadImage(picture->Bytes(), &decodeError)) << decodeError;
  EXPECT_EQ(texture.Width(), 654);
  EXPECT_EQ(texture.Height(), 910);

  // One coin draw costs 10 coins and gives one holding of a catalogue card.
  auto drawn = Await<std::vector<std::shared_ptr<const IHoldingCard>>>(
      [&](auto ok, auto err) { GachaController::Request(*user, "coin", 1, ok, err); });
  ASSERT_EQ(drawn.size(), 1u);
  bool known = false;
  for (auto& c : cards) known |= c->Id() == drawn[0]->CardId();
  EXPECT_TRUE(known);
  auto after = Await<std::shared_ptr<IUser>>(
      [](auto ok, auto err) { UserController::GetUserRequest(ok, err); });
  EXPECT_EQ(after->Coin(), coins - 10);

  // List the card, see it among the user's listings, withdraw it.
  bool listed = false;
  // The success callback takes no value, so Await does not fit. With no error callback, a failure
  // shows only as StepUntil running out of frames.
  MarketController::CreateMarketRequest(
      *drawn[0], 9999, [&] { listed = true; }, nullptr);
  ASSERT_TRUE(StepUntil([&] { return listed; }));
  auto mine = Await<std::vector<std::shared_ptr<const MarketByUser>>>(
      [&](auto ok, auto err) { MarketController::GetMarketsByUserRequest(*user, ok, err); });
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]->Price(), 9999);
  EXPECT_TRUE(Await<bool>([&](auto ok, auto err) {
    MarketController::DeleteMarketRequest(mine[0]->MarketId(), ok, err);
  }));

  // A name with reserved characters and Japanese text arrives unchanged.
  const std::string name = "A&B #1?/名前";
  EXPECT_TRUE(Await<bool>(
      [&](auto ok, auto err) { UserController::ChangeUserNameRequest(name, ok, err); }));
  auto renamed = Await<std::shared_ptr<IUser>>(
      [](auto ok, auto err) { UserController::GetUserRequest(ok, err); });
  EXPECT_EQ(renamed->Name(), name);
}

TEST_F(ReferenceServerTest, ARefusedDrawReachesTheErrorCallbackAfterThePopup) {
  SignInAsGuest(UserAccessToken::Generate());
  auto user = Await<std::shared_ptr<IUser>>(
      [](auto ok, auto err) { UserController::GetUserRequest(ok, err); });
  ASSERT_TRUE(user);
  // Ten-card draws until the coins run out: the server then refuses with an error status.
  int draws = user->Coin() / 100;
  // The division rounds down, so less than the price of one more draw remains: 250 coins would
  // give 2 draws and leave 50.
  for (int i = 0; i < draws; ++i) {
    auto got = Await<std::vector<std::shared_ptr<const IHoldingCard>>>(
        [&](auto ok, auto err) { GachaController::Request(*user, "coin", 10, ok, err); });
    EXPECT_EQ(got.size(), 10u);
  }
  std::string error;
  std::size_t popupsAtError = 0;
  bool succeeded = false;
  GachaController::Request(
      *user, "coin", 10, [&](auto) { succeeded = true; },
      [&](const std::string& e) {
        // Counted inside the callback, since a later count could not tell whether the popup came
        // before the error. The popup may be waiting or already open, so both are added.
        error = e;
        auto* popups = Corvel::Application::Manager::PopupManager::Instance();
        popupsAtError = popups->QueuedCount() + (popups->IsOpen() ? 1 : 0);
      });
  // An unexpected success leaves error empty, so it fails here once the frames run out.
  ASSERT_TRUE(StepUntil([&] { return !error.empty(); }));
  EXPECT_FALSE(succeeded);
  EXPECT_THAT(error, ::testing::StartsWith("HTTP/1.1 403"));
  EXPECT_EQ(popupsAtError, 1u);  // the server-failure popup was queued first
}
