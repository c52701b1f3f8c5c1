#pragma once
// Hides the screen object that a button's binding passes to OnClick (a modal window's close
// control). An object that has gone arrives as null and is ignored.
#include "platform/core/Engine.h"

namespace Corvel::Presentation::UI {

class CloseModal : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<CloseModal>& f) {
    f.Method("OnClick", &CloseModal::OnClick);
  }

  void OnClick(Platform::GameObject* obj) {
    if (obj) obj->SetActive(false);
  }
};

}  // namespace Corvel::Presentation::UI
