#pragma once
// The gacha screens over an in-process reference server, reached as a user reaches them: a guest
// signs in, preparation downloads the pictures and ends on the tutorial; the gacha screen is then
// loaded by name (the overlay is not needed to test it). Helpers read the confirm dialog and the
// popup the way a user sees them.
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "client/api/ControllerError.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/UserResponse.h"
#include "client/dialogs/ConfirmWindowManager.h"
#include "client/gacha/GachaInitializer.h"
#include "client/gacha/GachaResultInitializer.h"
#include "client/gacha/GachaResultManager.h"
#include "tests/client/login/LoginTestSupport.h"

namespace GachaTest {

using Corvel::Application::GachaInitializer;
using Corvel::Application::GachaResultInitializer;
using Corvel::Application::Manager::GachaResultManager;
using Corvel::Application::Manager::GameManager;

class GachaScreensTest : public LoginTest::AppScreensTest {
 protected:
  void SetUp() override {
    GachaResultManager::ResetStatics();
    AppScreensTest::SetUp();
  }
  void TearDown() override {
    AppScreensTest::TearDown();
    GachaResultManager::ResetStatics();
  }

  // A new guest through preparation (pictures downloaded) to the tutorial.
  void PrepareNewUser() {
    token = Corvel::Domain::User::UserAccessToken::Generate();
    SignInAsGuest(token);
    engine->LoadScene("preparation", Platform::LoadSceneMode::Replace);
    engine->Frame();
    ASSERT_TRUE(StepUntil([&] { return Active("preparation/Canvas/DownloadQuestion"); }));
    Tap("preparation/Canvas/DownloadQuestion/Window/DownloadButton");
    ASSERT_TRUE(StepUntil([&] { return OnlyScene("tutorial") && Find("tutorial/Canvas"); }));
    Step(5);
  }
  void OpenGacha() {
    engine->LoadScene("gacha", Platform::LoadSceneMode::Replace);
    engine->Frame();
    ASSERT_TRUE(StepUntil([&] {
      auto* init = engine->FindComponent<GachaInitializer>();
      return init && init->IsReady();
    }));
  }
  // Replaces the session's user record by one with `coins` (the server keeps its own balance).
  void SessionCoins(int coins) {
    GameManager* game = GameManager::Instance();
    nlohmann::json user = {
        {"id", game->LoginUser()->Id()}, {"name", game->LoginUser()->Name()}, {"coin", coins}};
    nlohmann::json answer = {{"status", "OK"}, {"data", user}};
    auto decoded =
        Corvel::Scripts::Data::Decode<Corvel::Scripts::Data::Response::UserResponse>(answer.dump());
    ASSERT_TRUE(decoded) << decoded.Error();
    game->SetLoginUser(decoded.Value().Data());
  }
  int ServerCalls(const std::string& part) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(part) != std::string::npos;
    return n;
  }
  // The count once at least `atLeast` calls are logged: the server writes a request's access line
  // after its answer has gone out, so a count taken right after the answer may be short. Waits by
  // real time, at most 10 s.
  int ServerCallsOnceLogged(const std::string& part, int atLeast) const {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ServerCalls(part) < atLeast && std::chrono::steady_clock::now() < bound) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ServerCalls(part);
  }
  std::string LastServerCall(const std::string& part) const {
    std::string last;
    for (const std::string& line : server.LogLines()) {
      if (line.find(part) != std::string::npos) last = line;
    }
    return last;
  }

  bool ConfirmOpen() const { return HasScene("confirm") && Active("confirm/Canvas/Window"); }
  bool UntilConfirm() {
    return StepUntil([&] { return ConfirmOpen(); }, 400);
  }
  std::string ConfirmTitle() const { return TextOf("confirm/Canvas/Window/Title"); }
  std::string ConfirmMessage() const { return TextOf("confirm/Canvas/Window/Message"); }
  std::vector<std::string> ConfirmOptions() const {
    std::vector<std::string> names;
    for (int i = 1; Find("confirm/Canvas/Window/Options/Option" + std::to_string(i)); ++i) {
      names.push_back(
          TextOf("confirm/Canvas/Window/Options/Option" + std::to_string(i) + "/Label"));
    }
    return names;
  }
  void ChooseOption(int n) {
    Tap("confirm/Canvas/Window/Options/Option" + std::to_string(n) + "/Button");
  }
  bool UntilPopup(const std::string& text) {
    return StepUntil([&] { return PopupShows(text); }, 20000);
  }
  void ClosePopup() { Tap("popup/Canvas/Window/CloseButton"); }
  // The popups shown from now on, in order, each closed as it appears, until `frames` have run.
  std::vector<std::string> PopupsWithin(int frames) {
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
      if (HasScene("popup") && Active("popup/Canvas/Window")) {
        seen.push_back(PopupText());
        ClosePopup();
        Step(3);
        continue;
      }
      engine->Frame();
    }
    return seen;
  }
  Platform::Button* ButtonAt(const std::string& path) const {
    Platform::GameObject* o = Find(path);
    return o ? o->GetComponent<Platform::Button>() : nullptr;
  }
  bool Interactable(const std::string& path) const {
    Platform::Button* b = ButtonAt(path);
    return b && b->Interactable();
  }
  // A tap through the input path on a button that is shown and interactable.
  void TapButton(const std::string& path) {
    ASSERT_TRUE(Active(path)) << path;
    Tap(path);
  }

  // The request layer's popup for a failed call.
  static std::string ServerFailed() {
    return Corvel::Scripts::Controller::Core::ControllerError::DisconnectedServerMessage;
  }

  std::string token;
};

}  // namespace GachaTest
