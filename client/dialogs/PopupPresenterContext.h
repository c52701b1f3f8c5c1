#pragma once
// The widgets of the "popup" screen, supplied by the screen definition: the close button, the
// button that covers the area around the popup, and the message text.
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Corvel::Application::Context {

class PopupPresenterContext : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<PopupPresenterContext>& f) {
    f.Add("closeButton", &PopupPresenterContext::closeButton)
        .Add("whitespaceButton", &PopupPresenterContext::whitespaceButton)
        .Add("popupText", &PopupPresenterContext::popupText);
  }

  Platform::Button* CloseButton() const { return closeButton.Get(); }
  Platform::Button* WhitespaceButton() const { return whitespaceButton.Get(); }
  Platform::Label* PopupText() const { return popupText.Get(); }

 private:
  Platform::Weak<Platform::Button> closeButton;
  Platform::Weak<Platform::Button> whitespaceButton;
  Platform::Weak<Platform::Label> popupText;
};

}  // namespace Corvel::Application::Context
