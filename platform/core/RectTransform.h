#pragma once
// Placement of an object inside its parent's rectangle, in reference-canvas units (origin at the
// top left, y down). Anchors are fractions of the parent rectangle; the pivot is a fraction of the
// object's own rectangle; the anchored position moves the pivot away from the anchor point;
// sizeDelta is the size beyond the anchors' span. Scale applies around the pivot and multiplies
// down the hierarchy. Every object has one.
#include "platform/core/Geometry.h"

namespace Platform {

struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 localScale{1, 1};

  // The object's rectangle for a given parent rectangle, before this object's scale.
  Rect LocalRectIn(const Rect& parent) const {
    float ax0 = parent.x + parent.w * anchorMin.x;
    float ay0 = parent.y + parent.h * anchorMin.y;
    float ax1 = parent.x + parent.w * anchorMax.x;
    float ay1 = parent.y + parent.h * anchorMax.y;
    float w = (ax1 - ax0) + sizeDelta.x;
    float h = (ay1 - ay0) + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
  }
};

}  // namespace Platform
