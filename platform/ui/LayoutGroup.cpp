/*
 * Decides when a group's children must be placed or measured again, and keeps enough of the last
 * placing to narrow a search by area. Refresh compares a snapshot of the inputs, clears the
 * records and calls the subclass's PlaceChildren, which fills them through RecordPlaced.
 * ChildrenNear then reads those records, but only while the structure and the child rectangles are
 * unchanged.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/UiSystems.h"

namespace Platform {

void LayoutGroup::OnEnable() {
  if (auto systems = UiSystems::Current()) {
    systems->AddLayout(this);
    systems_ = systems;
  }
}

void LayoutGroup::OnDisable() {
  // The weak pointer lets the systems go first; a second call, as from OnDestroy, finds it empty
  // and does nothing.
  if (auto systems = systems_.lock()) systems->RemoveLayout(this);
  systems_.reset();
}

void LayoutGroup::OnDestroy() {
  OnDisable();
}

bool LayoutGroup::Participates(const GameObject* child) {
  return child->ActiveSelf() && !child->IsDestroying();
}

void LayoutGroup::Place(GameObject* child, const Rect& cell) {
  RectTransform& r = child->MutableRect();
  r.anchorMin = {0, 0};
  r.anchorMax = {0, 0};
  r.sizeDelta = {cell.w, cell.h};
  // The position is that of the pivot: a cell at x 10, 100 wide, with pivot 0.5 gives 60.
  r.anchoredPosition = {cell.x + cell.w * r.pivot.x, cell.y + cell.h * r.pivot.y};
}

LayoutGroup::Inputs LayoutGroup::CurrentInputs() const {
  return {GameObject::StructureVersion(), Owner()->ChildRectWrites(), settings_, InnerRect()};
}

void LayoutGroup::Refresh() {
  if (placed_ && CurrentInputs() == placedWith_) return;
  // RecordPlaced only appends and widens, so leftovers would corrupt the index mapping and the
  // bounds.
  placedIndex_.clear();
  placedMaxScale_ = 1;
  placedUnbounded_ = false;
  PlaceChildren();
  // Taken after placing: the placing's own writes to the children are part of the state it left.
  placedWith_ = CurrentInputs();
  placed_ = true;
}

Vec2 LayoutGroup::PreferredSize() const {
  Inputs now = CurrentInputs();
  if (!measured_ || now != measuredWith_) {
    preferred_ = MeasurePreferredSize();
    measuredWith_ = now;
    measured_ = true;
  }
  return preferred_;
}

bool LayoutGroup::ChildrenNear(const Rect& area, float margin, float stretch, std::size_t& first,
                               std::size_t& last) const {
  // Settings and the inner rectangle are left out because changing them moves no child until the
  // next placing.
  if (!placed_ || GameObject::StructureVersion() != placedWith_.structure ||
      Owner()->ChildRectWrites() != placedWith_.childWrites) {
    return false;
  }
  if (placedUnbounded_) return false;
  if (placedIndex_.empty()) {
    first = last = 0;
    return true;
  }
  // A child scaled by s about its pivot reaches (s - 1) sides out of its cell, and then counts
  // within `margin` plus stretch * s sides of that; one unit more covers rounding.
  const float side = PlacedLargestSide();
  // With margin 5, side 100, scale 1 and stretch 0 this gives 5 + 200 + 1 = 206.
  const float reach = margin + side * placedMaxScale_ * (std::max(stretch, 1.0f) + 1.0f) + 1.0f;
  return PlacedNear(area, reach, first, last);
}

void LayoutGroup::PlacedRange(std::size_t from, std::size_t to, std::size_t& first,
                              std::size_t& last) const {
  to = std::min(to, placedIndex_.size());
  if (from >= to) {
    first = last = 0;
    return;
  }
  // Skipped children can fall inside the range: indices {0, 2, 5} with [1, 3) give [2, 6).
  first = placedIndex_[from];
  last = std::size_t(placedIndex_[to - 1]) + 1;
}

void LayoutGroup::RecordPlaced(std::size_t childIndex, const GameObject* child) {
  placedIndex_.push_back(std::uint32_t(childIndex));
  const Vec2 s = child->Rect().localScale;
  placedMaxScale_ = std::max({placedMaxScale_, std::fabs(s.x), std::fabs(s.y)});
  const Vec2 size = child->Rect().sizeDelta;
  // The negated tests also catch NaN, which a plain <= 0 would let through.
  if (child->MayLift() || !(size.x > 0) || !(size.y > 0) || !(s.x > 0) || !(s.y > 0)) {
    placedUnbounded_ = true;
  }
}

Rect LayoutGroup::InnerRect() const {
  Rect own = Owner()->LocalRect();
  return {padding.left, padding.top, own.w - padding.left - padding.right,
          own.h - padding.top - padding.bottom};
}

}  // namespace Platform
