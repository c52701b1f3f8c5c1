#pragma once
// Places active children left to right (see LinearLayoutGroup).
#include "platform/ui/LinearLayoutGroup.h"

namespace Platform {

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(true) {}
  static void DeclareFields(FieldList<HorizontalLayoutGroup>& f) { DeclareLinearFields(f); }
};

}  // namespace Platform
