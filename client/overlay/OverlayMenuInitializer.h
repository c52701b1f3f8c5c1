#pragma once
// The overlay screen "OverlayMenu" laid over every main screen: the header (user name, coins) and
// the footer that moves between the main screens and opens the menu. When created it adds its
// presenter initializer; before its first frame it runs the session guard (which re-checks the
// login and refreshes the user, or leads through preparation) and hands the presenters the user
// the session holds at that moment. A new overlay is built at every change of main screen.
#include "client/overlay/OverlayMenuContext.h"
#include "client/overlay/OverlayMenuPresenterInitializer.h"
#include "platform/core/Engine.h"

namespace Corvel::Application {

class OverlayMenuInitializer : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<OverlayMenuInitializer>& f) {
    f.Add("context", &OverlayMenuInitializer::context);
  }

  void Awake() override;
  void Start() override;

  Presentation::Presenter::OverlayMenu::OverlayMenuPresenterInitializer* PresenterInitializer()
      const {
    return presenterInitializer.Get();
  }

 private:
  Platform::Weak<Context::OverlayMenuContext> context;
  Platform::Weak<Presentation::Presenter::OverlayMenu::OverlayMenuPresenterInitializer>
      presenterInitializer;
};

}  // namespace Corvel::Application
