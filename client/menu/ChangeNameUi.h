#pragma once
// The name window's logic, on the window's own object. Each time the window is shown it takes the
// signed-in user's current name into the field; every frame it counts the field's text elements
// into the counter ("{0}/20"). The update button refuses a name over 20 elements with a popup
// (nothing is sent, the window stays); otherwise it sends the name, hides the window at once and,
// when the answer arrives, refreshes the signed-in user. A failed request shows only the request
// layer's popup and starts no refresh.
//
// The button is connected on the first showing only (isInitialize), so a window shown twice
// still sends one request per tap. The answer's handler holds nothing of this window: it may
// arrive after the menu has closed.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"

namespace Corvel::Presentation::UI {

class ChangeNameUi : public Platform::Component {
 public:
  static constexpr int MaxLength = 20;
  static constexpr const char* OverLimitMessage =
      "ユーザー名を20文字を超える文字数にすることはできません。";

  static void DeclareFields(Platform::FieldList<ChangeNameUi>& f) {
    f.Add("updateButton", &ChangeNameUi::updateButton)
        .Add("inputField", &ChangeNameUi::inputField)
        .Add("textCounter", &ChangeNameUi::textCounter)
        .Add("overLimitColor", &ChangeNameUi::overLimitColor);
  }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // The length of the field's text in text elements, as last counted.
  int Length() const { return static_cast<int>(indexes.size()); }
  const std::vector<int>& Indexes() const { return indexes; }

 private:
  void UpdateName();
  void Recount();

  Platform::Weak<Platform::Button> updateButton;
  Platform::Weak<Platform::InputField> inputField;
  Platform::Weak<Platform::Label> textCounter;
  Platform::Color overLimitColor{0.851f, 0.325f, 0.31f, 1};  // danger #d9534f
  Platform::Color counterColor;
  std::vector<int> indexes;
  bool isInitialize = false;
};

}  // namespace Corvel::Presentation::UI
