/*
 * Arranges children in a row by handing its settings to LinearLayout. Placing and measuring build
 * it from the same values, so a setting added to one must be added to the other.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/ui/LinearLayout.h"

namespace Platform {

void HorizontalLayoutGroup::DeclareFields(FieldList<HorizontalLayoutGroup>& f) {
  DeclareLayoutFields(f);
  f.Add("spacing", &HorizontalLayoutGroup::spacing)
      .Add("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
      .Add("childControlHeight", &HorizontalLayoutGroup::childControlHeight);
}

void HorizontalLayoutGroup::PlaceChildren() {
  detail::LinearLayout{true, spacing, childControlWidth, childControlHeight}.Place(
      *Owner(), InnerRect(), AlignmentFraction(childAlignment));
}

Vec2 HorizontalLayoutGroup::PreferredSize() const {
  Rect inner = InnerRect();
  float total, cross;
  int count;
  detail::LinearLayout{true, spacing, childControlWidth, childControlHeight}.Measure(
      *Owner(), inner.w, inner.h, total, cross, count);
  // Measure receives the inner size, without padding, so the padding is added to its result here.
  return {padding.left + padding.right + total, padding.top + padding.bottom + cross};
}

}  // namespace Platform
