/*
 * Serves rows and columns with one body of code, choosing x or y by horizontal_ wherever a
 * rectangle meets the main axis. Along sets up the shared arithmetic, placing stores one main-axis
 * span per child, and PlacedNear searches those spans and maps the result to child indices.
 */
#include "platform/ui/LinearLayoutGroup.h"

#include <algorithm>

#include "platform/ui/LinearLayout.h"

namespace Platform {

namespace {

// LinearLayout takes its flags as main then cross, so a column swaps them: controlling height
// there shares out the main length.
detail::LinearLayout Along(bool horizontal, float spacing, bool controlWidth, bool controlHeight) {
  return horizontal ? detail::LinearLayout{true, spacing, controlWidth, controlHeight}
                    : detail::LinearLayout{false, spacing, controlHeight, controlWidth};
}

}  // namespace

void LinearLayoutGroup::PlaceChildren() {
  spans_.Clear();
  Along(horizontal_, spacing, childControlWidth, childControlHeight)
      .Place(*Owner(), InnerRect(), AlignmentFraction(childAlignment),
             [this](std::size_t k, const GameObject* child, const Rect& cell) {
               RecordPlaced(k, child);
               const float start = horizontal_ ? cell.x : cell.y;
               // The larger side covers both dimensions, since the reach computed from it must
               // allow for growth along either.
               spans_.Add(start, start + (horizontal_ ? cell.w : cell.h), std::max(cell.w, cell.h));
             });
}

bool LinearLayoutGroup::PlacedNear(const Rect& area, float reach, std::size_t& first,
                                   std::size_t& last) const {
  const float from = horizontal_ ? area.x : area.y;
  const float length = horizontal_ ? area.w : area.h;
  std::size_t lo, hi;
  if (!spans_.Near(from - reach, from + length + reach, lo, hi)) return false;
  PlacedRange(lo, hi, first, last);
  return true;
}

Vec2 LinearLayoutGroup::MeasurePreferredSize() const {
  Rect inner = InnerRect();
  float total, cross;
  int count;
  Along(horizontal_, spacing, childControlWidth, childControlHeight)
      .Measure(*Owner(), horizontal_ ? inner.w : inner.h, horizontal_ ? inner.h : inner.w, total,
               cross, count);
  // Two uncontrolled 80 by 30 children in a column with spacing 10 give total 70 and cross 80, so
  // w is 80 and h 70 before padding.
  const float w = horizontal_ ? total : cross;
  const float h = horizontal_ ? cross : total;
  return {padding.left + padding.right + w, padding.top + padding.bottom + h};
}

}  // namespace Platform
