#pragma once
// Places active children top to bottom (see LinearLayoutGroup).
#include "platform/ui/LinearLayoutGroup.h"

namespace Platform {

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(false) {}
  static void DeclareFields(FieldList<VerticalLayoutGroup>& f) { DeclareLinearFields(f); }
};

}  // namespace Platform
