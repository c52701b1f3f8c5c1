#pragma once
// The menu's account-link window: its button sends a guest user to the service's Google page to
// link the account. It starts the way back to the title screen (a SceneLoadRequest for "login",
// no overlay) and then opens "<web host>auth/google?access_token=<current token>&link=true" in
// the device browser; the deep link back reloads the title screen as after a sign-in. The token is
// the current one (no new token is made unless none is stored). `googleAuthUrl` comes with the
// screen definition and is not used.
//
// Hazard: the address carries the token; it goes to the browser only, never to the log. When no
// token can be stored (the device's storage fails), neither step happens and a popup says so.
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace Corvel::Presentation::UI::Menu {

class LinkWindow : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<LinkWindow>& f) {
    f.Add("googleAuthButton", &LinkWindow::googleAuthButton)
        .Add("googleAuthUrl", &LinkWindow::googleAuthUrl);
  }

  void Awake() override;

  // The address the link button opens, for `token`.
  static std::string LinkAddress(const std::string& token);

 private:
  void GoogleAuth();

  Platform::Weak<Platform::Button> googleAuthButton;
  std::string googleAuthUrl;
};

}  // namespace Corvel::Presentation::UI::Menu
