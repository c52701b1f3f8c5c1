/*
 * Requests two scene loads in a fixed order: the replacing load has to come first, or it would
 * take the overlay away again.
 */
#include "client/menu/OpenMyPage.h"

#include "client/frame/SceneLoadRequest.h"

namespace Corvel::Presentation::UI {

void OpenMyPage::OnClick() {
  Platform::Engine* engine = Platform::Engine::Current();
  if (!engine) return;
  engine->LoadScene(MyPageSceneName, Platform::LoadSceneMode::Replace);
  engine->LoadScene(Scripts::Domain::SceneLoadRequest::OverlayMenuSceneName,
                    Platform::LoadSceneMode::Additive);
}

}  // namespace Corvel::Presentation::UI
