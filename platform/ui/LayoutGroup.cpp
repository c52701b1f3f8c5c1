/*
 * Registers the group with the current UI systems while it is enabled, and holds the geometry
 * helpers for placing children.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiSystems.h"

namespace Platform {

void LayoutGroup::OnEnable() {
  if (auto systems = UiSystems::Current()) {
    systems->AddLayout(this);
    // Remembered so that removal goes to the systems that took the group, even if Current() has
    // changed since.
    systems_ = systems;
  }
}

void LayoutGroup::OnDisable() {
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
  RectTransform& r = child->Rect();
  r.anchorMin = {0, 0};
  r.anchorMax = {0, 0};
  r.sizeDelta = {cell.w, cell.h};
  // The position is that of the pivot: x 10, width 100 and pivot 0.5 give 60.
  r.anchoredPosition = {cell.x + cell.w * r.pivot.x, cell.y + cell.h * r.pivot.y};
}

Rect LayoutGroup::InnerRect() const {
  Rect own = Owner()->LocalRect();
  return {padding.left, padding.top, own.w - padding.left - padding.right,
          own.h - padding.top - padding.bottom};
}

}  // namespace Platform
