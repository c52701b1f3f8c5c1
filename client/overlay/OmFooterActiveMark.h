#pragma once
// The current-screen mark of a footer button: its child "ActiveImage", scaled to zero, and to one
// when a screen of the given name is loaded at this moment. Decided once, when the footer is
// built; opening the menu on top later does not move it.
#include <string>

#include "platform/ui/Button.h"

namespace Corvel::Presentation::Presenter::OverlayMenu::Footer {

struct OmFooterActiveMark {
  static constexpr const char* ActiveImageName = "ActiveImage";

  // Returns whether the mark is shown. A button without an "ActiveImage" child shows no mark.
  static bool Apply(Platform::Button* button, const std::string& sceneName);
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu::Footer
