#pragma once
// The footer's menu button: marks itself when "menu" is loaded, and a tap adds the screen "menu"
// on top of what is shown, without the loading screen and without rebuilding the overlay. A tap
// while the menu is already loaded (or its load is on its way) adds no second menu.
#include "client/frame/LoadableSceneOption.h"
#include "platform/ui/Button.h"

namespace Corvel::Presentation::Presenter::OverlayMenu::Footer {

class OmMenuButtonPresenter {
 public:
  explicit OmMenuButtonPresenter(Platform::Button* button);

  Scripts::Data::Definition::LoadableSceneOption LinkScene =
      Scripts::Data::Definition::LoadableSceneOption::Menu;

  bool IsMarked() const { return marked; }

 private:
  bool marked = false;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu::Footer
