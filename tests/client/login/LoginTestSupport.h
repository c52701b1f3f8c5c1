#pragma once
// The app's own screens over an in-process reference server: a fresh temporary cache directory,
// an HTTP client that trusts the server's certificate, and an engine configured as the app
// configures it (widgets, client components, late systems) whose frames step that client. The
// local clock runs on the engine's virtual clock, so days can be crossed exactly.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientComponents.h"
#include "client/api/ApiHttpClient.h"
#include "client/cards/CardManager.h"
#include "client/cards/CardResourceManager.h"
#include "client/cards/NetworkImageManager.h"
#include "client/dialogs/PopupManager.h"
#include "client/login/GameManager.h"
#include "client/login/LoginPresenterInitializer.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/os/Browser.h"
#include "platform/os/LocalClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystems.h"
#include "server/TestServer.h"

namespace LoginTest {

class AppScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }

  // `startServer` false leaves the API pointing at a port where nothing listens.
  void Begin(bool startServer = true, Corvel::Server::TestServer::Config config = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-login-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Platform::Settings::Set("cache_dir", (dir / "cache").string());
    std::filesystem::create_directories(dir / "cache");
    ResetStatics();
    Platform::HttpClientOptions options;
    if (startServer) {
      server.Start(dir / "server", config);
      Platform::Settings::Set("api_base", server.ApiBase());
      Platform::Settings::Set("web_host", server.WebHost());
      Platform::Settings::Set("image_host", server.ImageHost());
      options.caFile = server.CaFile().string();
    } else {
      Platform::Settings::Set("api_base", "https://127.0.0.1:1/api/");
      Platform::Settings::Set("web_host", "https://127.0.0.1:1/");
      Platform::Settings::Set("image_host", "127.0.0.1:1");
    }
    client = std::make_unique<Platform::HttpClient>(options);
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());

    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(screensDir.empty() ? std::string(CORVEL_SOURCE_DIR) + "/screens"
                                                   : screensDir);
    Platform::RegisterUiComponents(engine->Registry());
    Corvel::RegisterClientComponents(engine->Registry());
    Platform::UiSystems::Install(*engine);
    engine->AddPump([this] { client->Poll(std::chrono::milliseconds(2)); });
    Platform::LocalClock::SetTimeSource([this] { return engine->TimeMicros(); });
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) { logs.push_back(e); });
  }

  void End() {
    if (!engine) return;
    engine->SendQuit();
    // The clock stops reading this engine's time before the engine goes.
    Platform::LocalClock::Reset();
    Platform::LocalClock::SetTimeSource(nullptr);
    engine.reset();
    Platform::Log::RemoveListener(logId);
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(nullptr);
    client.reset();
    server.Stop();
    Corvel::Data::JsonPrefs::Discard();
    ResetStatics();
    std::filesystem::remove_all(dir);
    Platform::Settings::Set("cache_dir", "");
  }

  static void ResetStatics() {
    Corvel::Data::JsonPrefs::Discard();
    Corvel::Domain::User::UserAccessToken::ResetMemory();
    Corvel::Application::Manager::PopupManager::ResetStatics();
    Corvel::Application::Manager::GameManager::ResetStatics();
    Corvel::Presentation::Presenter::Login::LoginPresenterInitializer::ResetStatics();
    Platform::Browser::ResetForTests();
    Platform::Reachability::SetOverride(std::nullopt);
    Quivo::Core::Network::Image::NetworkImageManager::ResetForTests();
    Corvel::Scripts::Domain::CardResourceManager::ResetForTests();
    Corvel::Application::Manager::CardManager::ResetForTests();
  }

  // Picture decoding runs on a worker thread, so the frames a download takes vary with the load of
  // the machine: the bound is generous.
  // Steps frames until `done`. Given a frame count, that bounds the wait (for what the virtual
  // clock decides); without one, the wait is for the server and is bounded by 60 s of real time:
  // a frame with nothing to do takes microseconds, so any frame count runs out on a loaded machine.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 0) {
    if (maxFrames > 0) {
      for (int i = 0; i < maxFrames && !done(); ++i) engine->Frame();
      return done();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) engine->Frame();
    return done();
  }
  void Step(int frames) { engine->RunFrames(frames); }

  Platform::GameObject* Find(const std::string& path) const { return engine->FindObject(path); }
  bool Active(const std::string& path) const {
    Platform::GameObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
  std::string TextOf(const std::string& path) const {
    Platform::GameObject* o = Find(path);
    auto* label = o ? o->GetComponent<Platform::Label>() : nullptr;
    return label ? label->Text() : std::string();
  }
  // A tap at the object's centre through the real input path; one frame runs.
  void Tap(const std::string& path) {
    Platform::GameObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    Platform::Vec2 c = o->WorldRect().Center();
    engine->Input().PointerDown(c);
    engine->Input().PointerUp(c);
    engine->Frame();
  }
  void PressAnywhere() {
    engine->Input().PointerDown({375, 900});
    engine->Input().PointerUp({375, 900});
    engine->Frame();
  }
  std::vector<std::string> Scenes() const { return engine->LoadedSceneNames(); }
  bool HasScene(const std::string& name) const {
    for (auto& s : engine->LoadedSceneNames()) {
      if (s == name) return true;
    }
    return false;
  }
  bool OnlyScene(const std::string& name) const {
    auto s = engine->LoadedSceneNames();
    return s.size() == 1 && s[0] == name;
  }
  std::string PopupText() const { return TextOf("popup/Canvas/Window/Message"); }
  bool PopupShows(const std::string& text) const {
    return HasScene("popup") && Active("popup/Canvas/Window") && PopupText() == text;
  }
  // Signs `token` in as a guest, as the browser does with the sign-in page.
  void SignInAsGuest(const std::string& token) {
    server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + token);
  }
  bool Logged(const std::string& part) const {
    for (auto& e : logs) {
      if (e.message.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path dir;
  std::string screensDir;
  Corvel::Server::TestServer server;
  std::unique_ptr<Platform::HttpClient> client;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<Platform::LogEntry> logs;
  std::uint64_t logId = 0;
};

}  // namespace LoginTest
