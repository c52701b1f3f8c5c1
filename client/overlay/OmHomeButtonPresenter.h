#pragma once
// The footer's home button: marks itself when "home" is loaded, and a tap loads that screen with
// the overlay through one SceneLoadRequest made with the presenter (also when it is the screen
// already shown: the screen and a fresh overlay are loaded again).
#include "client/frame/SceneLoadRequest.h"
#include "platform/ui/Button.h"

namespace Corvel::Presentation::Presenter::OverlayMenu::Footer {

class OmHomeButtonPresenter {
 public:
  explicit OmHomeButtonPresenter(Platform::Button* button);

  Scripts::Data::Definition::LoadableSceneOption LinkScene =
      Scripts::Data::Definition::LoadableSceneOption::Home;

  bool IsMarked() const { return marked; }

 private:
  Scripts::Domain::SceneLoadRequest request{LinkScene, true};
  bool marked = false;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu::Footer
