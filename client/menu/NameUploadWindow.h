#pragma once
// Marks the name window object of the menu; it has no fields and no behaviour (ChangeNameUi on
// the same object does the work).
#include "platform/core/Engine.h"

namespace Corvel::Presentation::UI::Menu {

class NameUploadWindow : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<NameUploadWindow>&) {}
};

}  // namespace Corvel::Presentation::UI::Menu
