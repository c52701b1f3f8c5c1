#pragma once
// The overlay's widgets, supplied by the screen definition "OverlayMenu": the five footer buttons
// (each with a child "ActiveImage", the mark of the current screen) and the header's two texts.
// Read-only for the presenters; the references die with the overlay screen.
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Corvel::Application::Context {

class OverlayMenuContext : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<OverlayMenuContext>& f) {
    f.Add("gachaButton", &OverlayMenuContext::gachaButton)
        .Add("marketButton", &OverlayMenuContext::marketButton)
        .Add("homeButton", &OverlayMenuContext::homeButton)
        .Add("holderButton", &OverlayMenuContext::holderButton)
        .Add("menuButton", &OverlayMenuContext::menuButton)
        .Add("userNameText", &OverlayMenuContext::userNameText)
        .Add("coinText", &OverlayMenuContext::coinText);
  }

  Platform::Button* GachaButton() const { return gachaButton.Get(); }
  Platform::Button* MarketButton() const { return marketButton.Get(); }
  Platform::Button* HomeButton() const { return homeButton.Get(); }
  Platform::Button* HolderButton() const { return holderButton.Get(); }
  Platform::Button* MenuButton() const { return menuButton.Get(); }
  Platform::Label* UserNameText() const { return userNameText.Get(); }
  Platform::Label* CoinText() const { return coinText.Get(); }

 private:
  Platform::Weak<Platform::Button> gachaButton;
  Platform::Weak<Platform::Button> marketButton;
  Platform::Weak<Platform::Button> homeButton;
  Platform::Weak<Platform::Button> holderButton;
  Platform::Weak<Platform::Button> menuButton;
  Platform::Weak<Platform::Label> userNameText;
  Platform::Weak<Platform::Label> coinText;
};

}  // namespace Corvel::Application::Context
