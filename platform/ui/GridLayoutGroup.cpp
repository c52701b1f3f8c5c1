/*
 * Lays out participating children in equal cells. GridShape turns the child count into columns and
 * rows, and both PlaceChildren and PreferredSize use it, so the measured size matches the placed
 * block.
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

// Gives 0 by 0 for no children; otherwise both counts are at least 1 and their product covers
// every child.
void GridLayoutGroup::GridShape(int count, int& columns, int& rows) const {
  columns = rows = 0;
  if (count <= 0) return;
  int fixed = std::max(1, constraintCount);
  auto fitting = [](float space, float cell, float gap) {
    float step = cell + gap;
    if (step <= 0) return 1;
    // n cells need only n - 1 gaps, hence the extra gap: 320 wide with cells of 100 and gaps of 10
    // gives 330 / 110 = 3. The small addition keeps a rounding error from losing a cell that fits
    // exactly.
    return std::max(1, int(std::floor((space + gap) / step + 1e-4f)));
  };
  Rect inner = InnerRect();
  if (constraint == GridConstraint::FixedColumnCount) {
    columns = std::min(fixed, count);
    // Division rounded up: 7 children in 3 columns take 3 rows.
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
  // The fraction is the share of free space put before the block: 400 wide, a block of 320 and 0.5
  // give an offset of 40. A block that is too large makes this negative and overhangs.
  float x0 = inner.x + (inner.w - blockW) * align.x;
  float y0 = inner.y + (inner.h - blockH) * align.y;
  int i = 0;
  for (const auto& child : Owner()->Children()) {
    if (!Participates(child.get())) continue;
    int col, row;
    if (startAxis == LayoutAxis::Horizontal) {
      col = i % columns;
      row = i / columns;
    } else {
      row = i % rows;
      col = i / rows;
    }
    Place(child.get(), {x0 + float(col) * (cellSize.x + spacing.x),
                        y0 + float(row) * (cellSize.y + spacing.y), cellSize.x, cellSize.y});
    // Counts participating children only, so skipped ones leave no empty cell.
    ++i;
  }
}

// With a flexible constraint this depends on the current rectangle, so a resize can change the
// answer.
Vec2 GridLayoutGroup::PreferredSize() const {
  int columns, rows;
  GridShape(CountChildren(), columns, rows);
  float w = columns > 0 ? float(columns) * cellSize.x + float(columns - 1) * spacing.x : 0;
  float h = rows > 0 ? float(rows) * cellSize.y + float(rows - 1) * spacing.y : 0;
  return {padding.left + padding.right + w, padding.top + padding.bottom + h};
}

}  // namespace Platform
