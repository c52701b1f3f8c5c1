/*
 * Lays out the participating children in equal cells, filling row by row or column by column
 * according to startAxis. GridShape turns a child count into columns and rows for both measuring
 * and placing, so the two agree as long as the inner rectangle is the same. PlaceChildren also
 * stores the resulting geometry in grid_, from which PlacedNear later computes the children near
 * an area without visiting them. Those queries therefore describe the last placement, not the
 * current fields.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace Platform {

void GridLayoutGroup::DeclareFields(FieldList<GridLayoutGroup>& f) {
  DeclareLayoutFields(f);
  f.Add("cellSize", &GridLayoutGroup::cellSize)
      .Add("spacing", &GridLayoutGroup::spacing)
      .Add("startAxis", &GridLayoutGroup::startAxis)
      .Add("constraint", &GridLayoutGroup::constraint)
      .Add("constraintCount", &GridLayoutGroup::constraintCount);
}

int GridLayoutGroup::CountChildren() const {
  int n = 0;
  for (const auto& child : Owner()->Children()) n += Participates(child.get()) ? 1 : 0;
  return n;
}

void GridLayoutGroup::GridShape(int count, int& columns, int& rows) const {
  columns = rows = 0;
  if (count <= 0) return;
  // A count of zero or less is treated as 1, which keeps the divisions below valid.
  int fixed = std::max(1, constraintCount);
  auto fitting = [](float space, float cell, float gap) {
    float step = cell + gap;
    if (step <= 0) return 1;
    // The last cell needs no gap after it, so one gap is added to the space: 450 wide with cells
    // of 100 and gaps of 10 gives 460 / 110, so 4. The small term stops rounding error from losing
    // a cell that fits exactly.
    return std::max(1, int(std::floor((space + gap) / step + 1e-4f)));
  };
  Rect inner = InnerRect();
  if (constraint == GridConstraint::FixedColumnCount) {
    columns = std::min(fixed, count);
    // Division rounding up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
    rows = (count + fixed - 1) / fixed;
  } else if (constraint == GridConstraint::FixedRowCount) {
    rows = std::min(fixed, count);
    columns = (count + fixed - 1) / fixed;
  } else if (startAxis == LayoutAxis::Horizontal) {
    columns = std::min(count, fitting(inner.w, cellSize.x, spacing.x));
    rows = (count + columns - 1) / columns;
  } else {
    rows = std::min(count, fitting(inner.h, cellSize.y, spacing.y));
    columns = (count + rows - 1) / rows;
  }
}

void GridLayoutGroup::PlaceChildren() {
  int count = CountChildren();
  int columns, rows;
  GridShape(count, columns, rows);
  if (count == 0) return;
  Rect inner = InnerRect();
  float blockW = float(columns) * cellSize.x + float(columns - 1) * spacing.x;
  float blockH = float(rows) * cellSize.y + float(rows - 1) * spacing.y;
  Vec2 align = AlignmentFraction(childAlignment);
  // The free space is shared out by the alignment: 20 spare units centred shift the block by 10. A
  // block larger than the inner rectangle makes this negative and spills over the edges in the
  // same proportion.
  float x0 = inner.x + (inner.w - blockW) * align.x;
  float y0 = inner.y + (inner.h - blockH) * align.y;
  const bool rowsFirst = startAxis == LayoutAxis::Horizontal;
  grid_ = {{x0, y0}, {cellSize.x + spacing.x, cellSize.y + spacing.y}, cellSize,
           rowsFirst ? columns : rows, rowsFirst};
  int i = 0;
  const auto& children = Owner()->Children();
  for (std::size_t k = 0; k < children.size(); ++k) {
    GameObject* child = children[k].get();
    if (!Participates(child)) continue;
    int col, row;
    if (startAxis == LayoutAxis::Horizontal) {
      // With 3 columns, child 5 lands in column 2 of row 1; the other branch swaps the two roles.
      col = i % columns;
      row = i / columns;
    } else {
      row = i % rows;
      col = i / rows;
    }
    Place(child, {x0 + float(col) * (cellSize.x + spacing.x),
                  y0 + float(row) * (cellSize.y + spacing.y), cellSize.x, cellSize.y});
    // Records k, the index among all children, while i counts only participants, so a skipped
    // child leaves no empty cell.
    RecordPlaced(k, child);
    ++i;
  }
}

Vec2 GridLayoutGroup::MeasurePreferredSize() const {
  int columns, rows;
  GridShape(CountChildren(), columns, rows);
  // With no columns the formula would subtract one spacing, so an empty grid measures as its
  // padding alone.
  float w = columns > 0 ? float(columns) * cellSize.x + float(columns - 1) * spacing.x : 0;
  float h = rows > 0 ? float(rows) * cellSize.y + float(rows - 1) * spacing.y : 0;
  return {padding.left + padding.right + w, padding.top + padding.bottom + h};
}

float GridLayoutGroup::PlacedLargestSide() const {
  return std::max(std::fabs(grid_.cell.x), std::fabs(grid_.cell.y));
}

// Lines (rows when filling rows first) follow each other along one axis, so the lines that meet
// the area form one run, found by arithmetic; whole lines are returned.
bool GridLayoutGroup::PlacedNear(const Rect& area, float reach, std::size_t& first,
                                 std::size_t& last) const {
  const float step = grid_.rowsFirst ? grid_.step.y : grid_.step.x;
  const float cell = grid_.rowsFirst ? grid_.cell.y : grid_.cell.x;
  const float origin = grid_.rowsFirst ? grid_.origin.y : grid_.origin.x;
  const float from = (grid_.rowsFirst ? area.y : area.x) - reach;
  const float to = (grid_.rowsFirst ? area.y + area.h : area.x + area.w) + reach;
  // Written as negated comparisons so that NaN is refused as well; false means no range was
  // computed and first and last are untouched.
  if (!(step > 0) || !(cell >= 0) || !std::isfinite(from) || !std::isfinite(to)) return false;
  const double count = double(PlacedCount());
  const double lines = std::ceil(count / double(grid_.perLine));
  // Line k spans [origin + k * step, origin + k * step + cell].
  const double lo = std::max(0.0, std::floor((double(from) - origin - cell) / step));
  const double hi = std::min(lines, std::floor((double(to) - origin) / step) + 1.0);
  if (hi <= lo) {
    first = last = 0;
    return true;
  }
  PlacedRange(std::size_t(lo) * std::size_t(grid_.perLine),
              std::size_t(hi) * std::size_t(grid_.perLine), first, last);
  return true;
}

}  // namespace Platform
