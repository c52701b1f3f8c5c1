#pragma once
// The request layer's fixture: a real HTTPS test server, an HTTP client that trusts its
// certificate and gives up on a silent server after 1.5 s (long enough that a loaded
// two-core machine never mistakes a slow answer for a stall), an engine whose frames step that
// client, a current screen, and a fresh cache directory (the access token lives there).
// Frames wait at most a few milliseconds for socket activity, so loopback answers arrive within
// a bounded number of frames without any sleep in the tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApiTestServer.h"
#include "client/api/ApiHttpClient.h"
#include "client/dialogs/PopupManager.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"

namespace ApiTest {

class RequestLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-api-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Platform::Settings::Set("cache_dir", dir.string());
    Corvel::Data::JsonPrefs::Discard();
    Corvel::Domain::User::UserAccessToken::ResetMemory();
    Corvel::Application::Manager::PopupManager::ResetStatics();

    server = std::make_unique<ApiTestServer>();
    Platform::Settings::Set("api_base", server->BaseUrl());
    Platform::HttpClientOptions options;
    options.caFile = server->CaFile();
    options.connectTimeout = std::chrono::milliseconds(5000);
    options.stallTimeout = std::chrono::milliseconds(1500);
    client = std::make_unique<Platform::HttpClient>(options);
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());

    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/tests/client/api/screens");
    engine->AddPump([this] { client->Poll(std::chrono::milliseconds(2)); });
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) { logs.push_back(e); });
  }

  void TearDown() override {
    Platform::Log::RemoveListener(logId);
    engine.reset();  // ends every routine: unfinished requests are cancelled
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(nullptr);
    client.reset();
    server.reset();
    Corvel::Data::JsonPrefs::Discard();
    Corvel::Domain::User::UserAccessToken::ResetMemory();
    std::filesystem::remove_all(dir);
    Platform::Settings::Set("cache_dir", "");
    Platform::Settings::Set("api_base", "");
  }

  // Steps frames until `done` holds; false if it still does not after `maxFrames`.
  // Steps frames until `done`. Given a frame count, that bounds the wait (for what the virtual
  // clock decides); without one, the wait is for the server and is bounded by 60 s of real time,
  // since a frame with nothing to do is so short that any frame count runs out on a busy machine.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 0) {
    if (maxFrames > 0) {
      for (int i = 0; i < maxFrames && !done(); ++i) engine->Frame();
      return done();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) engine->Frame();
    return done();
  }

  // Popups queued or shown so far.
  std::size_t PopupCount() const {
    auto* manager = Corvel::Application::Manager::PopupManager::Instance();
    return manager ? manager->QueuedCount() + (manager->IsOpen() ? 1 : 0) : 0;
  }

  std::string Token() const { return Corvel::Domain::User::UserAccessToken::Get(); }

  std::filesystem::path dir;
  std::unique_ptr<ApiTestServer> server;
  std::unique_ptr<Platform::HttpClient> client;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<Platform::LogEntry> logs;
  std::uint64_t logId = 0;
};

}  // namespace ApiTest
