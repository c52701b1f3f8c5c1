#pragma once
// Base of the row and column layout groups: places active children one after another along the
// main axis (left to right, or top to bottom), `spacing` apart. Children keep their own sizes
// unless the group controls a dimension: a controlled main size shares the free length equally,
// a controlled cross size fills the inner rectangle across. The block of children is aligned by
// childAlignment.
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PlacedSpans.h"

namespace Platform {

class LinearLayoutGroup : public LayoutGroup {
 public:
  void PlaceChildren() override;

  float Spacing() const { return spacing; }
  void SetSpacing(float s) {
    spacing = s;
    SettingsChanged();
  }

 protected:
  explicit LinearLayoutGroup(bool horizontal) : horizontal_(horizontal) {}
  template <class T>
  static void DeclareLinearFields(FieldList<T>& f) {
    DeclareLayoutFields(f);
    f.Add("spacing", static_cast<float T::*>(&LinearLayoutGroup::spacing))
        .Add("childControlWidth", static_cast<bool T::*>(&LinearLayoutGroup::childControlWidth))
        .Add("childControlHeight", static_cast<bool T::*>(&LinearLayoutGroup::childControlHeight));
  }
  Vec2 MeasurePreferredSize() const override;
  bool PlacedNear(const Rect& area, float reach, std::size_t& first,
                  std::size_t& last) const override;
  float PlacedLargestSide() const override { return spans_.largestSide; }

  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;

 private:
  bool horizontal_;
  detail::PlacedSpans spans_;
};

}  // namespace Platform
