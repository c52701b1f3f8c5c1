#pragma once
// The arithmetic shared by the horizontal and vertical layout groups, written once along a "main"
// axis (the direction children follow) and a "cross" axis.
#include "platform/core/GameObject.h"
#include "platform/ui/LayoutGroup.h"

namespace Platform::detail {

struct LinearLayout {
  bool horizontal;
  float spacing;
  bool controlMain;
  bool controlCross;

  static float Main(Vec2 v, bool h) { return h ? v.x : v.y; }
  static float Cross(Vec2 v, bool h) { return h ? v.y : v.x; }

  // Sum of main sizes with spacing, and the largest cross size, of the participating children.
  void Measure(const GameObject& owner, float innerMain, float innerCross, float& totalMain,
               float& maxCross, int& count) const {
    totalMain = 0;
    maxCross = 0;
    count = 0;
    // Counted in a pass of its own because the shared size depends on the final count.
    for (const auto& child : owner.Children()) {
      if (LayoutGroup::Participates(child.get())) ++count;
    }
    // Three children in 320 with spacing 10 get (320 - 20) / 3 = 100 each. The zero case avoids a
    // division by zero.
    float shared = count > 0 ? (innerMain - spacing * float(count - 1)) / float(count) : 0;
    for (const auto& child : owner.Children()) {
      if (!LayoutGroup::Participates(child.get())) continue;
      Rect r = child->LocalRect();
      float m = controlMain ? shared : (horizontal ? r.w : r.h);
      float c = controlCross ? innerCross : (horizontal ? r.h : r.w);
      totalMain += m;
      if (c > maxCross) maxCross = c;
    }
    if (count > 1) totalMain += spacing * float(count - 1);
  }

  // Places the children; `record(childIndex, child, cell)` is called for each one placed.
  template <class Record>
  void Place(GameObject& owner, const Rect& inner, Vec2 align, Record record) const {
    float innerMain = horizontal ? inner.w : inner.h;
    float innerCross = horizontal ? inner.h : inner.w;
    float totalMain, maxCross;
    int count;
    Measure(owner, innerMain, innerCross, totalMain, maxCross, count);
    if (count == 0) return;
    float shared = (innerMain - spacing * float(count - 1)) / float(count);
    float alignMain = horizontal ? align.x : align.y;
    float alignCross = horizontal ? align.y : align.x;
    float pos = (horizontal ? inner.x : inner.y) + (innerMain - totalMain) * alignMain;
    float crossStart = horizontal ? inner.y : inner.x;
    const auto& children = owner.Children();
    for (std::size_t k = 0; k < children.size(); ++k) {
      GameObject* child = children[k].get();
      if (!LayoutGroup::Participates(child)) continue;
      Rect r = child->LocalRect();
      float m = controlMain ? shared : (horizontal ? r.w : r.h);
      float c = controlCross ? innerCross : (horizontal ? r.h : r.w);
      float crossPos = crossStart + (innerCross - c) * alignCross;
      Rect cell = horizontal ? Rect{pos, crossPos, m, c} : Rect{crossPos, pos, c, m};
      LayoutGroup::Place(child, cell);
      record(k, child, cell);
      pos += m + spacing;
    }
  }
};

}  // namespace Platform::detail
