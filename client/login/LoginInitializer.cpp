/*
 * Runs the title screen's start as one coroutine. Awake hides the windows and starts
 * VersionCheckRoutine, which polls its request once a frame and goes on only when the answer's
 * version matches. The presenter is created on that last path alone, so neither the sign-in window
 * nor the tap prompt can be shown before it.
 */
#include "client/login/LoginInitializer.h"

#include "client/api/APIURIConst.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/MasterResponse.h"
#include "client/dialogs/PopupManager.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"

namespace Corvel::Application {

using Presentation::Presenter::Login::LoginPresenterInitializer;

void LoginInitializer::Awake() {
  if (Platform::GameObject* w = updateWindow.Get()) w->SetActive(false);
  if (Context::LoginPresenterContext* ctx = context.Get()) {
    if (Platform::GameObject* w = ctx->LoginWindow()) w->SetActive(false);
  }
  StartRoutine(VersionCheckRoutine());
}

Platform::Routine LoginInitializer::VersionCheckRoutine() {
  std::string address = Scripts::Controller::Core::APIURIConst::BaseURI() + "master";
  std::shared_ptr<Platform::HttpRequest> request =
      Scripts::Controller::Core::ApiHttpClient::Get().Send("GET", address);
  while (!request->IsDone()) co_await Platform::NextFrame();

  if (!request->Error().empty()) {
    Platform::Log::Warning("version check failed: " + request->Error());
    if (auto* popups = Manager::PopupManager::Instance()) {
      // The action captures nothing, so it stays valid even if this component is gone when the
      // popup closes.
      popups->OpenRequest(ServerFailedMessage, [] {
        if (Platform::Engine* engine = Platform::Engine::Current()) {
          engine->LoadScene("login", Platform::LoadSceneMode::Replace);
        }
      });
    }
    co_return;
  }
  auto master = Scripts::Data::DecodeBody<Scripts::Data::Response::MasterResponse>(*request);
  if (!master) {
    Platform::Log::Error("version check: the server's answer could not be read: " + master.Error());
    co_return;
  }
  // The test is inequality, not order: with `currentVersion` "1.3.0", an answer of "1.2.0" opens
  // the update window as well.
  if (master.Value().Version() != currentVersion) {
    hasUpdate = true;
    if (Platform::GameObject* w = updateWindow.Get()) w->SetActive(true);
    co_return;
  }
  loginPresenterInitializer =
      Platform::Weak<LoginPresenterInitializer>(Owner()->AddComponent<LoginPresenterInitializer>());

  // The set-up that follows the check: the presenter takes the screen's sign-in widgets.
  if (!hasUpdate) {
    // The presenter was added in code, so its context reference is handed over here.
    if (LoginPresenterInitializer* presenter = loginPresenterInitializer.Get()) {
      presenter->Initialize(context.Get());
    }
  }
}

}  // namespace Corvel::Application
