#pragma once
// Base of the layout groups: each frame, in the late phase, a group places its active children in
// sibling order inside its own rectangle less the padding. Placing a child pins its anchors to the
// group's top-left corner and sets its position (and its size where the group controls it), so
// whatever the child's definition said about its placement is overwritten; inactive children are
// skipped and take no room. Placing allocates nothing once the group has seen its largest number
// of children.
//
// A group places again only when what the placing depends on has changed: the object trees'
// structure (children added, removed, shown or hidden), a child's rectangle changed through
// MutableRect (the child's definition, an animation, code), the group's own inner rectangle or its
// settings. Otherwise its children still stand where it put them, so a still screen costs nothing
// however many children a list has; and the drawer can ask which children lie near an area without
// looking at the others (ChildrenNear). Hazard: code that changes a group's fields other than
// through its setters must call SettingsChanged.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Geometry.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/Padding.h"

namespace Platform {

class GameObject;
class UiSystems;

class LayoutGroup : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Places the children now, whatever has changed.
  virtual void PlaceChildren() = 0;
  // Places the children unless nothing the placing depends on has changed since the last time
  // (the late phase calls this each frame).
  void Refresh();
  // The size the group needs for its current children (what a ContentSizeFitter applies),
  // measured again only when what it depends on has changed.
  Vec2 PreferredSize() const;

  // When the children still stand where the last placing put them: sets [first, last) to a range
  // of the owner's child indices that holds every placed child whose rectangle (as scaled), grown
  // on each side by `margin` plus `stretch` times its own larger side, meets `area`, and returns
  // true. `area` is relative to the top-left of the owner's rectangle, in its unscaled units.
  // Returns false when the children may have moved since, or the group cannot tell; then look at
  // every child.
  bool ChildrenNear(const Rect& area, float margin, float stretch, std::size_t& first,
                    std::size_t& last) const;

  // Call after changing a field other than through a setter.
  void SettingsChanged() { ++settings_; }

  const Platform::Padding& Padding() const { return padding; }
  void SetPadding(const Platform::Padding& p) {
    padding = p;
    SettingsChanged();
  }
  Platform::Alignment ChildAlignment() const { return childAlignment; }
  void SetChildAlignment(Platform::Alignment a) {
    childAlignment = a;
    SettingsChanged();
  }

  // Whether a child takes part in layout: active and not being destroyed.
  static bool Participates(const GameObject* child);
  // Puts `child` at `cell` (relative to the top-left of its parent's rectangle, unscaled).
  static void Place(GameObject* child, const Rect& cell);

 protected:
  template <class T>
  static void DeclareLayoutFields(FieldList<T>& f) {
    f.Add("padding", static_cast<Platform::Padding T::*>(&LayoutGroup::padding))
        .Add("childAlignment", static_cast<Platform::Alignment T::*>(&LayoutGroup::childAlignment));
  }
  // The rectangle children are placed in, relative to the group's top-left.
  Rect InnerRect() const;
  virtual Vec2 MeasurePreferredSize() const = 0;
  // Answers ChildrenNear from what the last PlaceChildren recorded; false if it cannot.
  // `reach`: how far from its cell a placed child may be and still count.
  virtual bool PlacedNear(const Rect& area, float reach, std::size_t& first,
                          std::size_t& last) const = 0;
  // The larger side of the largest cell the last placing gave.
  virtual float PlacedLargestSide() const = 0;
  // [first, last) of the owner's child indices for placed children [from, to).
  void PlacedRange(std::size_t from, std::size_t to, std::size_t& first, std::size_t& last) const;
  // PlaceChildren calls this for each child it placed, in order, after placing it.
  void RecordPlaced(std::size_t childIndex, const GameObject* child);
  std::size_t PlacedCount() const { return placedIndex_.size(); }

  Platform::Padding padding;
  Platform::Alignment childAlignment = Platform::Alignment::UpperLeft;

 private:
  // What a placing (or a measure) depends on, as it was.
  struct Inputs {
    std::uint64_t structure = 0;
    std::uint64_t childWrites = 0;
    std::uint64_t settings = 0;
    Rect inner;
    bool operator==(const Inputs&) const = default;
  };
  Inputs CurrentInputs() const;

  std::weak_ptr<UiSystems> systems_;
  // Each placed child's index among the owner's children, in order, and the largest scale of
  // one; the range search maps back through it.
  std::vector<std::uint32_t> placedIndex_;
  float placedMaxScale_ = 1;
  // A placed child may lift itself above the others (drawn wherever it is), or has no area (may
  // hold anything anywhere): then no child may be left out.
  bool placedUnbounded_ = false;
  std::uint64_t settings_ = 1;
  bool placed_ = false;
  Inputs placedWith_;
  mutable bool measured_ = false;
  mutable Inputs measuredWith_;
  mutable Vec2 preferred_{0, 0};
};

}  // namespace Platform
