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
  std::shared_ptr<Platform::SceneOperation> screen = engine->LoadScene(
      Data::Definition::LoadableSceneOptionExtension::ToSceneName(option), LoadSceneMode::Replace,
      true);
  std::shared_ptr<Platform::SceneOperation> overlayMenu;
  if (overlay) overlayMenu = engine->LoadScene(OverlayMenuSceneName, LoadSceneMode::Additive, true);
  engine->UnloadScene(LoadingSceneName);
  if (!overlayMenu) co_return;
  // A screen that loads replaces this routine's screen and ends the routine here. One whose
  // definition cannot be read leaves the screens as they were, the overlay among them: the
  // overlay just added would be a second one.
  co_await Platform::WaitFor(screen);
  if (screen->Error().empty()) co_return;
  co_await Platform::WaitFor(overlayMenu);
  if (overlayMenu->Error().empty()) engine->UnloadScene(OverlayMenuSceneName);
}

}  // namespace Corvel::Scripts::Domain
