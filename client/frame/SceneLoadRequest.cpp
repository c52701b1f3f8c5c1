/*
 * Switches the main screen through a routine queued on the runner, covering the change with a
 * loading screen.
 */
#include "client/frame/SceneLoadRequest.h"

#include "client/frame/CoroutineManager.h"
#include "platform/core/Engine.h"

namespace Corvel::Scripts::Domain {

using Platform::LoadSceneMode;

void SceneLoadRequest::LoadScene() const {
  if (auto* runner = Application::Manager::CoroutineManager::Instance()) {
    // The routine is static and takes its arguments by value, so this request object may be gone
    // by the time it runs.
    runner->StartCoroutineRequest(LoadRoutine(sceneOption, isOverlayMenuSceneEnabled));
  }
}

Platform::Routine SceneLoadRequest::LoadRoutine(Data::Definition::LoadableSceneOption option,
                                                bool overlay) {
  Platform::Engine* engine = Platform::Engine::Current();
  engine->LoadScene(LoadingSceneName, LoadSceneMode::Additive);
  co_await Platform::NextFrame();
  // From here on the routine must not wait for a frame: the replacing load ends the runner that
  // hosts it, so the overlay and unload calls have to be made in the same step.
  engine->LoadScene(Data::Definition::LoadableSceneOptionExtension::ToSceneName(option),
                    LoadSceneMode::Replace, true);
  if (overlay) engine->LoadScene(OverlayMenuSceneName, LoadSceneMode::Additive, true);
  engine->UnloadScene(LoadingSceneName);
}

}  // namespace Corvel::Scripts::Domain
