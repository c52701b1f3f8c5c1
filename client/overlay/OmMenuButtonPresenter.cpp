#include "client/overlay/OmMenuButtonPresenter.h"

#include <memory>

#include "client/overlay/OmFooterActiveMark.h"
#include "platform/core/Engine.h"

namespace Corvel::Presentation::Presenter::OverlayMenu::Footer {

OmMenuButtonPresenter::OmMenuButtonPresenter(Platform::Button* button) {
  using Scripts::Data::Definition::LoadableSceneOptionExtension;
  const std::string scene = LoadableSceneOptionExtension::ToSceneName(LinkScene);
  marked = OmFooterActiveMark::Apply(button, scene);
  if (!button) return;
  // The load of the menu is kept so that a second tap before it has completed adds no second one.
  auto pending = std::make_shared<std::shared_ptr<Platform::SceneOperation>>();
  button->onClick.Connect([scene, pending] {
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine || engine->FindScene(scene)) return;
    if (*pending && !(*pending)->IsDone()) return;
    *pending = engine->LoadScene(scene, Platform::LoadSceneMode::Additive);
  });
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu::Footer
