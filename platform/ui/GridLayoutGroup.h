#pragma once
// Places active children in a grid of equal cells (cellSize, spacing between cells), in sibling
// order along rows (startAxis horizontal) or down columns (vertical). Every child is sized to the
// cell. The column count comes from the constraint: fixed columns, fixed rows, or as many columns
// (or rows, filling vertically) as fit the inner rectangle, at least one.
#include "platform/ui/GridConstraint.h"
#include "platform/ui/LayoutAxis.h"
#include "platform/ui/LayoutGroup.h"

namespace Platform {

class GridLayoutGroup : public LayoutGroup {
 public:
  static void DeclareFields(FieldList<GridLayoutGroup>& f);
  void PlaceChildren() override;

  Vec2 CellSize() const { return cellSize; }
  void SetCellSize(Vec2 s) {
    cellSize = s;
    SettingsChanged();
  }
  void SetStartAxis(LayoutAxis a) {
    startAxis = a;
    SettingsChanged();
  }
  Vec2 Spacing() const { return spacing; }
  void SetSpacing(Vec2 s) {
    spacing = s;
    SettingsChanged();
  }
  // Columns and rows for `count` children in the current rectangle.
  void GridShape(int count, int& columns, int& rows) const;

 protected:
  Vec2 MeasurePreferredSize() const override;
  bool PlacedNear(const Rect& area, float reach, std::size_t& first,
                  std::size_t& last) const override;
  float PlacedLargestSide() const override;

 private:
  int CountChildren() const;

  // The grid the last placing laid out: the first cell's corner, the step between cells, the cell
  // size, the line length (columns along rows, or rows down columns) and the direction.
  struct Placed {
    Vec2 origin{0, 0};
    Vec2 step{0, 0};
    Vec2 cell{0, 0};
    int perLine = 1;
    bool rowsFirst = true;
  } grid_;

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  LayoutAxis startAxis = LayoutAxis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
};

}  // namespace Platform
