/*
 * Queues confirm dialogs and opens them through a polling routine. OpenRequest appends to the
 * instance's deque, or drops the dialog when there is no instance. RequestRoutine moves the front
 * entry into currentConfirmRequest and loads the screen that shows it.
 */
#include "client/dialogs/ConfirmWindowManager.h"

namespace Quivo::Core::Confirm {

void ConfirmWindowManager::OpenRequest(std::string title, std::string message,
                                       std::vector<ConfirmOption> options) {
  if (ConfirmWindowManager* self = Instance()) {
    self->confirmRequests.emplace_back(std::move(title), std::move(message), std::move(options));
  }
}

void ConfirmWindowManager::CloseRequest() {
  ConfirmWindowManager* self = Instance();
  if (!self || !self->isOpen) return;
  self->isOpen = false;
  if (Platform::Engine* engine = Platform::Engine::Current()) {
    engine->UnloadScene(ConfirmWindowSceneNameConst);
  }
}

void ConfirmWindowManager::Start() {
  StartRoutine(RequestRoutine());
}

Platform::Routine ConfirmWindowManager::RequestRoutine() {
  for (;;) {
    if (!confirmRequests.empty() && !isOpen) {
      Platform::Engine* engine = Platform::Engine::Current();
      // A dialog still on screen (or still being unloaded) holds the queue back.
      if (!engine->FindScene(ConfirmWindowSceneNameConst)) {
        // Must precede the load, because ConfirmWindow::Start copies this request when the screen
        // starts.
        currentConfirmRequest = std::move(confirmRequests.front());
        confirmRequests.pop_front();
        engine->LoadScene(ConfirmWindowSceneNameConst, Platform::LoadSceneMode::Additive);
      }
    }
    // Also waited after opening a dialog: of three queued together, the third opens two seconds
    // after the first at the earliest.
    co_await Platform::WaitSeconds(1.0);
  }
}

}  // namespace Quivo::Core::Confirm
