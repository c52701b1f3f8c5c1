#pragma once
// Shows a screen object when a button bound to OnClick is pressed (a window of the menu, say);
// the object comes from the screen definition.
#include "platform/core/Engine.h"

namespace Corvel::Presentation::UI {

class UiOpenElement : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<UiOpenElement>& f) {
    f.Add("element", &UiOpenElement::element).Method("OnClick", &UiOpenElement::OnClick);
  }

  void OnClick() {
    if (Platform::GameObject* o = element.Get()) o->SetActive(true);
  }

 private:
  Platform::Weak<Platform::GameObject> element;
};

}  // namespace Corvel::Presentation::UI
