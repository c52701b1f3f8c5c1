#pragma once
// The main screens (home, collection and the overlay over them) over an in-process reference
// server. The screens are the app's own, copied into a temporary directory beside minimal
// stand-ins for the main screens the app has none of yet.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <httplib.h>
#include <sqlite3.h>

#include "client/api/UserController.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/overlay/OverlayMenuContext.h"
#include "client/overlay/OverlayMenuPresenterInitializer.h"
#include "tests/client/login/LoginTestSupport.h"
#include "tests/support/TempDirectory.h"

namespace MainScreensTest {

class MainScreensTest : public LoginTest::AppScreensTest {
 protected:
  void SetUp() override {
    PrepareScreens();
    Begin(true, config);
  }

  void PrepareScreens() {
    std::filesystem::copy(std::string(CORVEL_SOURCE_DIR) + "/screens", screens.Path(),
                          std::filesystem::copy_options::recursive);
    for (const char* name : {"collections", "market", "gacha", "menu"}) {
      std::filesystem::path file = screens.Path() / (std::string(name) + ".json");
      if (std::filesystem::exists(file)) continue;
      std::ofstream(file) << R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}}]})";
    }
    screensDir = screens.Path().string();
  }

  // A guest signed in on the server and known to the session as after preparation.
  void SignedInAndPrepared() {
    token = Corvel::Domain::User::UserAccessToken::Generate();
    SignInAsGuest(token);
    auto* game = Corvel::Application::Manager::GameManager::Instance();
    bool got = false;
    Corvel::Scripts::Controller::UserController::GetUserRequest(
        [&](std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> u) {
          game->SetLoginUser(u);
          got = true;
        },
        {});
    ASSERT_TRUE(StepUntil([&] { return got; }));
    game->SetHasCompletedPreparation(true);
    Corvel::Application::Manager::GameManager::UpdateLogin();
  }

  // Takes today's login bonus on the server, as an earlier visit of the day would have.
  void ClaimTodaysBonus() {
    httplib::SSLClient http("127.0.0.1", server.Port());
    http.set_ca_cert_path(server.CaFile().c_str());
    auto answer = http.Get("/api/request/login_bonus?access_token=" + token);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
  }

  // Runs SQL on the server's own database (tests shape the data a real server would hold).
  void Sql(const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.DataDir() / "corvel.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << " in " << statement;
  }
  // `count` more timeline lines "news <n>", numbered on from the earlier ones.
  void AddTimeline(int count) {
    for (int i = 0; i < count; ++i) {
      Sql("INSERT INTO timeline(message, user_name, thumbnail_url, card_id, created_at) VALUES("
          "'news " + std::to_string(++timelineLines) + "', 'u', '', '1', '2027-01-01 00:00:00')");
    }
  }
  // Gives the signed-in user a holding of the card, acquired at `updatedAt`.
  void Give(const std::string& cardId, const std::string& updatedAt = "2027-01-01 00:00:00") {
    auto user = Corvel::Application::Manager::GameManager::Instance()->LoginUser();
    ASSERT_TRUE(user);
    Sql("INSERT INTO holdings(user_id, card_id, created_at, updated_at) VALUES(" + user->Id() +
        ", '" + cardId + "', '" + updatedAt + "', '" + updatedAt + "')");
  }
  int ServerCalls(const std::string& path) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(path) != std::string::npos;
    return n;
  }
  // The server's count of calls to `path` once it has logged at least `count` of them (its
  // access line is written after the answer has gone out, so the client may have read an answer
  // the log does not show yet); bounded by 60 s of real time.
  int ServerCallsReaching(const std::string& path, int count) {
    StepUntil([&] { return ServerCalls(path) >= count; });
    return ServerCalls(path);
  }

  // Loads `option` as the app does (loading screen, then the screen with the overlay) and steps
  // until the overlay has filled its header.
  void Open(Corvel::Scripts::Data::Definition::LoadableSceneOption option) {
    using Corvel::Presentation::Presenter::OverlayMenu::OverlayMenuPresenterInitializer;
    Platform::Weak<OverlayMenuPresenterInitializer> before(
        engine->FindComponent<OverlayMenuPresenterInitializer>());
    Corvel::Scripts::Domain::SceneLoadRequest(option, true).LoadScene();
    ASSERT_TRUE(StepUntil([&] { return !before.Get() && OverlayReady(option); }));
  }
  bool OverlayReady(Corvel::Scripts::Data::Definition::LoadableSceneOption option) const {
    auto names = engine->LoadedSceneNames();
    const std::string scene =
        Corvel::Scripts::Data::Definition::LoadableSceneOptionExtension::ToSceneName(option);
    if (names.size() != 2 || names[0] != scene || names[1] != "OverlayMenu") return false;
    auto* presenters = engine->FindComponent<
        Corvel::Presentation::Presenter::OverlayMenu::OverlayMenuPresenterInitializer>();
    return presenters && presenters->HasStarted();
  }
  Corvel::Application::Context::OverlayMenuContext* Overlay() const {
    return engine->FindComponent<Corvel::Application::Context::OverlayMenuContext>();
  }
  // Whether the button's "ActiveImage" is shown (scale one) or not (scale zero).
  static bool Marked(Platform::Button* button) {
    Platform::GameObject* mark = button->Owner()->FindChild("ActiveImage");
    return mark && mark->Rect().localScale.x == 1 && mark->Rect().localScale.y == 1;
  }
  void TapObject(Platform::GameObject* object) {
    ASSERT_NE(object, nullptr);
    Platform::Vec2 c = object->WorldRect().Center();
    engine->Input().PointerDown(c);
    engine->Input().PointerUp(c);
    engine->Frame();
  }

  Corvel::Testing::TempDirectory screens{"main-screens"};
  Corvel::Server::TestServer::Config config;
  std::string token;
  int timelineLines = 0;
};

}  // namespace MainScreensTest
