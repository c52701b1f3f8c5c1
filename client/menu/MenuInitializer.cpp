/*
 * Wires the menu in two phases. Awake connects the buttons that need no session and switches off
 * the name and link buttons. Start runs the session preparation, then connects and enables those
 * two. Each button or window is looked up through a weak reference when used, so one that is
 * absent is skipped and the rest still works.
 */
#include "client/menu/MenuInitializer.h"

#include "client/dialogs/ConfirmWindowManager.h"
#include "client/login/GameManager.h"
#include "platform/os/Browser.h"

namespace Corvel::Application {

using Quivo::Core::Confirm::ConfirmOption;
using Quivo::Core::Confirm::ConfirmWindowManager;

void MenuInitializer::ConnectUrl(const Platform::Weak<Platform::Button>& button,
                                 const std::string& url) {
  // The field lives as long as this component, which owns the connection.
  if (Platform::Button* b = button.Get()) {
    // The lambda holds a reference to the string, not a copy, so the text is read at tap time.
    // Pass only member fields here: a temporary would be gone before the first tap.
    Own(b->onClick.Connect([this, &url] { OnUrl(url); }));
  }
}

void MenuInitializer::Awake() {
  if (Platform::Button* b = closeButton.Get()) Own(b->onClick.Connect([this] { Close(); }));
  ConnectUrl(houreiButton, houreiUrl);
  ConnectUrl(kiyakuButton, kiyakuUrl);
  ConnectUrl(supportButton, supportUrl);
  ConnectUrl(creditButton, creditUrl);
  ConnectUrl(privacyPolicyButton, privacyPolicyUrl);
  ConnectUrl(corvelsHPButton, corvelsHPUrl);
  ConnectUrl(plendorHPButton, plendorHPUrl);
  if (Platform::Button* b = cacheClearButton.Get()) {
    Own(b->onClick.Connect([this] { OnClearCache(); }));
  }

  // These two get their click handlers in Start, so until then a tap must have no effect.
  if (Platform::Button* b = nameButton.Get()) b->SetInteractable(false);
  if (Platform::Button* b = linkButton.Get()) b->SetInteractable(false);
  if (Platform::GameObject* w = nameUploadWindow.Get()) w->SetActive(false);
  if (auto* w = linkWindow.Get()) w->Owner()->SetActive(false);
}

void MenuInitializer::Start() {
  Manager::GameManager* game = Manager::GameManager::Instance();
  if (!game) return;  // the app is quitting
  // Comes before LoginUser is read, so the guest check below sees the state after preparation.
  game->GamePreparation();
  const auto& user = game->LoginUser();
  if (user && !user->IsGoogleAuth()) {
    if (Platform::Button* b = linkButton.Get()) {
      Own(b->onClick.Connect([this] { OpenLinkWindow(); }));
      b->SetInteractable(true);
    }
  }
  // Unlike the link button, this one is enabled whether or not a user is known.
  if (Platform::Button* b = nameButton.Get()) {
    Own(b->onClick.Connect([this] { OpenNameUpdateWindow(); }));
    b->SetInteractable(true);
  }
}

void MenuInitializer::OpenNameUpdateWindow() {
  if (Platform::GameObject* w = nameUploadWindow.Get()) w->SetActive(true);
}

void MenuInitializer::OpenShortMessageUpdateWindow() {
  if (auto* w = shortMessageUploadWindow.Get()) w->Owner()->SetActive(true);
}

void MenuInitializer::OpenLinkWindow() {
  if (auto* w = linkWindow.Get()) w->Owner()->SetActive(true);
}

void MenuInitializer::OnClearCache() {
  ConfirmWindowManager::OpenRequest(
      CacheClearTitle, CacheClearMessage,
      {ConfirmOption(CacheClearRun,
                     [] {
                       // Captures nothing from the menu, so the choice does not depend on this
                       // component still existing.
                       if (Platform::Engine* engine = Platform::Engine::Current()) {
                         engine->LoadScene(CacheClearSceneName, Platform::LoadSceneMode::Replace);
                       }
                     }),
       ConfirmOption(CacheClearCancel)});
}

void MenuInitializer::OnUrl(const std::string& url) {
  Platform::Browser::Open(url);
}

void MenuInitializer::Close() {
  if (Platform::Engine* engine = Platform::Engine::Current()) engine->UnloadScene(MenuSceneName);
}

}  // namespace Corvel::Application
