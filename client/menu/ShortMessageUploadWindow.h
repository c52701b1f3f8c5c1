#pragma once
// The short message window, on the window's own object. Each time it is shown it takes the
// signed-in user's current message into the field; every frame it counts the field's text
// elements into the counter ("{0}/100"). The update button refuses a message over 100 elements
// with a popup (nothing is sent); otherwise it sends the message and, when the answer arrives,
// refreshes the signed-in user. The button is not interactable from the tap until the answer
// (and any popup it brought) is through. The window stays open after sending; its own close
// control (a CloseModal binding) hides it.
#include <vector>

#include "client/dialogs/RequestButtonLock.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"

namespace Corvel::Presentation::UI::Menu {

class ShortMessageUploadWindow : public Platform::Component {
 public:
  static constexpr int MaxLength = 100;
  static constexpr const char* OverLimitMessage = "ひとことは100文字以内で設定して下さい。";

  static void DeclareFields(Platform::FieldList<ShortMessageUploadWindow>& f) {
    f.Add("updateButton", &ShortMessageUploadWindow::updateButton)
        .Add("textField", &ShortMessageUploadWindow::textField)
        .Add("textCounter", &ShortMessageUploadWindow::textCounter)
        .Add("overLimitColor", &ShortMessageUploadWindow::overLimitColor);
  }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  int Length() const { return static_cast<int>(indexes.size()); }
  const std::vector<int>& Indexes() const { return indexes; }

 private:
  void UpdateMessage();
  void Recount();

  Platform::Weak<Platform::Button> updateButton;
  Platform::Weak<Platform::InputField> textField;
  Platform::Weak<Platform::Label> textCounter;
  Platform::Color overLimitColor{0.851f, 0.325f, 0.31f, 1};  // danger #d9534f
  Platform::Color counterColor;
  std::vector<int> indexes;
  // One request per tap, however often the window is shown meanwhile.
  Application::Manager::RequestButtonLock requestLock;
};

}  // namespace Corvel::Presentation::UI::Menu
