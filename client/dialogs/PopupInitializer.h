#pragma once
// The initializer of the "popup" screen. Before the screen's first frame it shows the manager's
// current message and binds the two buttons: the close button runs the acknowledgement action and
// then closes; the surrounding area only closes.
//
// Hazard: the screen stays on for the frames its unloading takes, and a second tap then would run
// the action a second time (two title-screen loads, for instance). The first close therefore
// disarms both buttons, and so an acknowledgement action that throws still closes the popup
// before the exception goes on (to the button, which logs it); the queue then goes on.
#include "client/dialogs/PopupPresenterContext.h"
#include "platform/core/Engine.h"

namespace Corvel::Application {

class PopupInitializer : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<PopupInitializer>& f) {
    f.Add("context", &PopupInitializer::context);
  }

  void Start() override;

 private:
  void OnCloseClicked();
  void OnWhitespaceClicked();

  Platform::Weak<Context::PopupPresenterContext> context;
  bool closed = false;
};

}  // namespace Corvel::Application
