/*
 * Acquire, the releaser and the routine FreeWhenQuiet work on one shared State: Acquire sets held,
 * the releaser only marks released, and the routine polls once a frame before it clears held and
 * enables the buttons.
 */
#include "client/dialogs/RequestButtonLock.h"

#include "client/dialogs/PopupManager.h"
#include "platform/core/Engine.h"

namespace Corvel::Application::Manager {

namespace {

// The loaded scene counts too, because the popup screen stays for the frames its unloading takes.
bool PopupLeft() {
  PopupManager* popups = PopupManager::Instance();
  if (popups && (popups->IsOpen() || popups->QueuedCount() > 0)) return true;
  Platform::Engine* engine = Platform::Engine::Current();
  return engine && engine->FindScene(PopupManager::PopupSceneName);
}

}  // namespace

void RequestButtonLock::Add(Platform::Weak<Platform::Button> button) {
  state->buttons.push_back(button);
}

bool RequestButtonLock::Acquire(Platform::Component& host) {
  if (state->held) return false;
  state->held = true;
  // Clears the mark left by the previous request; otherwise the new routine would not wait for
  // this outcome.
  state->released = false;
  Apply();
  host.StartRoutine(FreeWhenQuiet(state));
  return true;
}

std::function<void()> RequestButtonLock::Releaser() const {
  // Weak, so a late outcome does not keep the state alive and does nothing once it is gone.
  std::weak_ptr<State> weak = state;
  return [weak] {
    if (auto s = weak.lock()) s->released = true;
  };
}

void RequestButtonLock::Apply() const {
  if (!state->held) return;
  for (const auto& weak : state->buttons) {
    if (Platform::Button* button = weak.Get()) button->SetInteractable(false);
  }
}

Platform::Routine RequestButtonLock::FreeWhenQuiet(std::shared_ptr<State> state) {
  while (!state->released) co_await Platform::NextFrame();
  while (PopupLeft()) co_await Platform::NextFrame();
  state->held = false;
  for (const auto& weak : state->buttons) {
    if (Platform::Button* button = weak.Get()) button->SetInteractable(true);
  }
}

}  // namespace Corvel::Application::Manager
