/*
 * Stacks children along the height by handing LinearLayout the vertical settings, with height as
 * the main axis and width as the cross axis. PlaceChildren records each cell's vertical span, and
 * PlacedNear later searches those spans, so its answers reflect the latest placement.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>

#include "platform/ui/LinearLayout.h"

namespace Platform {

void VerticalLayoutGroup::DeclareFields(FieldList<VerticalLayoutGroup>& f) {
  DeclareLayoutFields(f);
  f.Add("spacing", &VerticalLayoutGroup::spacing)
      .Add("childControlWidth", &VerticalLayoutGroup::childControlWidth)
      .Add("childControlHeight", &VerticalLayoutGroup::childControlHeight);
}

void VerticalLayoutGroup::PlaceChildren() {
  // Spans of the previous placement would otherwise stay in front of the new ones and shift every
  // index.
  spans_.Clear();
  detail::LinearLayout{false, spacing, childControlHeight, childControlWidth}.Place(
      *Owner(), InnerRect(), AlignmentFraction(childAlignment),
      [this](std::size_t k, const GameObject* child, const Rect& cell) {
        RecordPlaced(k, child);
        spans_.Add(cell.y, cell.y + cell.h, std::max(cell.w, cell.h));
      });
}

bool VerticalLayoutGroup::PlacedNear(const Rect& area, float reach, std::size_t& first,
                                   std::size_t& last) const {
  std::size_t lo, hi;
  // An area from 100 to 150 with a reach of 20 searches 80 to 170. On false, first and last are
  // left unset.
  if (!spans_.Near(area.y - reach, area.y + area.h + reach, lo, hi)) return false;
  PlacedRange(lo, hi, first, last);
  return true;
}

Vec2 VerticalLayoutGroup::MeasurePreferredSize() const {
  Rect inner = InnerRect();
  float total, cross;
  int count;
  detail::LinearLayout{false, spacing, childControlHeight, childControlWidth}.Measure(
      *Owner(), inner.h, inner.w, total, cross, count);
  return {padding.left + padding.right + cross, padding.top + padding.bottom + total};
}

}  // namespace Platform
