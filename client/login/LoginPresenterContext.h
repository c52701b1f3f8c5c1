#pragma once
// The title screen's sign-in widgets, supplied by the screen definition: the sign-in window with
// its two buttons, and the prompt that asks a signed-in user to tap the screen.
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace Corvel::Application::Context {

class LoginPresenterContext : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<LoginPresenterContext>& f) {
    f.Add("loginWindow", &LoginPresenterContext::loginWindow)
        .Add("guestAuthButton", &LoginPresenterContext::guestAuthButton)
        .Add("googleAuthButton", &LoginPresenterContext::googleAuthButton)
        .Add("tapObject", &LoginPresenterContext::tapObject);
  }

  Platform::GameObject* LoginWindow() const { return loginWindow.Get(); }
  Platform::Button* GuestAuthButton() const { return guestAuthButton.Get(); }
  Platform::Button* GoogleAuthButton() const { return googleAuthButton.Get(); }
  Platform::GameObject* TapObject() const { return tapObject.Get(); }

 private:
  Platform::Weak<Platform::GameObject> loginWindow;
  Platform::Weak<Platform::Button> guestAuthButton;
  Platform::Weak<Platform::Button> googleAuthButton;
  Platform::Weak<Platform::GameObject> tapObject;
};

}  // namespace Corvel::Application::Context
