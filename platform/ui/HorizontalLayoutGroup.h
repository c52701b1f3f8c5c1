#pragma once
// Places active children left to right, `spacing` apart. Children keep their own sizes unless the
// group controls a dimension: a controlled width shares the free width equally, a controlled
// height fills the inner height. The block of children is aligned by childAlignment.
#include "platform/ui/LayoutGroup.h"

namespace Platform {

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  static void DeclareFields(FieldList<HorizontalLayoutGroup>& f);
  void PlaceChildren() override;
  Vec2 PreferredSize() const override;

  float Spacing() const { return spacing; }
  void SetSpacing(float s) { spacing = s; }

 private:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
};

}  // namespace Platform
