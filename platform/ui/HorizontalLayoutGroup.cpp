/*
 * Builds a row by giving LinearLayout its horizontal flag, so widths run along the main axis and
 * heights across it. Placing notes each child's index and its x span in step, and the later area
 * search runs on those spans before PlacedRange turns the hits into the owner's child indices.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include <algorithm>

#include "platform/ui/LinearLayout.h"

namespace Platform {

void HorizontalLayoutGroup::DeclareFields(FieldList<HorizontalLayoutGroup>& f) {
  DeclareLayoutFields(f);
  f.Add("spacing", &HorizontalLayoutGroup::spacing)
      .Add("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
      .Add("childControlHeight", &HorizontalLayoutGroup::childControlHeight);
}

void HorizontalLayoutGroup::PlaceChildren() {
  spans_.Clear();
  detail::LinearLayout{true, spacing, childControlWidth, childControlHeight}.Place(
      *Owner(), InnerRect(), AlignmentFraction(childAlignment),
      [this](std::size_t k, const GameObject* child, const Rect& cell) {
        RecordPlaced(k, child);
        spans_.Add(cell.x, cell.x + cell.w, std::max(cell.w, cell.h));
      });
}

bool HorizontalLayoutGroup::PlacedNear(const Rect& area, float reach, std::size_t& first,
                                   std::size_t& last) const {
  std::size_t lo, hi;
  // Only x is searched: area.x 100, area.w 50 and reach 10 look from 90 to 160, whatever the
  // area's y.
  if (!spans_.Near(area.x - reach, area.x + area.w + reach, lo, hi)) return false;
  PlacedRange(lo, hi, first, last);
  return true;
}

Vec2 HorizontalLayoutGroup::MeasurePreferredSize() const {
  Rect inner = InnerRect();
  float total, cross;
  int count;
  detail::LinearLayout{true, spacing, childControlWidth, childControlHeight}.Measure(
      *Owner(), inner.w, inner.h, total, cross, count);
  return {padding.left + padding.right + total, padding.top + padding.bottom + cross};
}

}  // namespace Platform
