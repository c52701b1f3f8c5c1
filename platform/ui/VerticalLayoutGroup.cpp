/*
 * Lays out children along the vertical axis by handing the shared linear layout its settings with
 * height as the main dimension and width as the cross one. Placing and measuring must pass the
 * same settings, or the preferred size would not match the result.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/ui/LinearLayout.h"

namespace Platform {

void VerticalLayoutGroup::DeclareFields(FieldList<VerticalLayoutGroup>& f) {
  DeclareLayoutFields(f);
  f.Add("spacing", &VerticalLayoutGroup::spacing)
      .Add("childControlWidth", &VerticalLayoutGroup::childControlWidth)
      .Add("childControlHeight", &VerticalLayoutGroup::childControlHeight);
}

void VerticalLayoutGroup::PlaceChildren() {
  detail::LinearLayout{false, spacing, childControlHeight, childControlWidth}.Place(
      *Owner(), InnerRect(), AlignmentFraction(childAlignment));
}

Vec2 VerticalLayoutGroup::PreferredSize() const {
  Rect inner = InnerRect();
  float total, cross;
  int count;
  detail::LinearLayout{false, spacing, childControlHeight, childControlWidth}.Measure(
      *Owner(), inner.h, inner.w, total, cross, count);
  // With a padding of 10 on each side, a cross of 80 and a total of 200, this gives 100 by 220.
  return {padding.left + padding.right + cross, padding.top + padding.bottom + total};
}

}  // namespace Platform
