#pragma once
// Places active children top to bottom, `spacing` apart. Children keep their own sizes unless the
// group controls a dimension: a controlled height shares the free height equally, a controlled
// width fills the inner width. The block of children is aligned by childAlignment.
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PlacedSpans.h"

namespace Platform {

class VerticalLayoutGroup : public LayoutGroup {
 public:
  static void DeclareFields(FieldList<VerticalLayoutGroup>& f);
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
