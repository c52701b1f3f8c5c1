#pragma once
// Places active children left to right, `spacing` apart. Children keep their own sizes unless the
// group controls a dimension: a controlled width shares the free width equally, a controlled
// height fills the inner height. The block of children is aligned by childAlignment.
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PlacedSpans.h"

namespace Platform {

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  static void DeclareFields(FieldList<HorizontalLayoutGroup>& f);
  void PlaceChildren() override;

  float Spacing() const { return spacing; }
  void SetSpacing(float s) {
    spacing = s;
    SettingsChanged();
  }

 protected:
  Vec2 MeasurePreferredSize() const override;
  bool PlacedNear(const Rect& area, float reach, std::size_t& first,
                  std::size_t& last) const override;
  float PlacedLargestSide() const override { return spans_.largestSide; }

 private:
  detail::PlacedSpans spans_;
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
};

}  // namespace Platform
