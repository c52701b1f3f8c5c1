/*
 * Shows queued popups one at a time through a single routine. OpenRequest appends a text and
 * action, and PopupRoutine moves the front pair into message and callback and loads the screen.
 * The isOpen flag holds the queue back until CloseRequest, a failed load or a vanished screen
 * clears it.
 */
#include "client/dialogs/PopupManager.h"

#include "platform/core/Log.h"

namespace Corvel::Application::Manager {

void PopupManager::OpenRequest(std::string text, std::function<void()> action) {
  requests.emplace_back(std::move(text), std::move(action));
}

void PopupManager::CloseRequest() {
  if (!isOpen) return;
  if (Platform::Engine* engine = Platform::Engine::Current()) engine->UnloadScene(PopupSceneName);
  isOpen = false;
}

void PopupManager::Start() {
  StartRoutine(PopupRoutine());
}

Platform::Routine PopupManager::PopupRoutine() {
  for (;;) {
    Platform::Engine* engine = Platform::Engine::Current();
    if (requests.empty()) {
      co_await Platform::NextFrame();
      continue;
    }
    if (isOpen) {
      // Only a replacing load takes the popup away without CloseRequest; nobody will close it
      // any more, so the queue would stall for ever if this were not noticed.
      if (!engine->FindScene(PopupSceneName)) {
        Platform::Log::Warning("popup: the popup screen was removed without being closed");
        isOpen = false;
        // Skips the frame wait: the queue is known to hold a request, so the next popup opens in
        // this same pass.
        continue;
      }
      co_await Platform::WaitSeconds(0.1);
      co_await Platform::NextFrame();
      continue;
    }
    isOpen = true;
    // Filled before the load, since PopupInitializer reads the message in its Start and the
    // callback on a tap.
    message = std::move(requests.front().first);
    callback = std::move(requests.front().second);
    requests.pop_front();
    std::shared_ptr<Platform::SceneOperation> load =
        engine->LoadScene(PopupSceneName, Platform::LoadSceneMode::Additive, true);
    // Waiting for the load to end keeps the FindScene check above from running while the popup is
    // still loading.
    co_await Platform::WaitFor(load);
    if (!load->Error().empty()) {
      Platform::Log::Error("popup: the popup screen could not be shown; check screens/popup.json");
      // The failed request has already been popped, so it is not retried and the next one gets its
      // turn.
      isOpen = false;
    }
    co_await Platform::NextFrame();
  }
}

}  // namespace Corvel::Application::Manager
