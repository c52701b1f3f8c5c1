#pragma once
// Base of the layout groups: each frame, in the late phase, a group places its active children in
// sibling order inside its own rectangle less the padding. Placing a child pins its anchors to the
// group's top-left corner and sets its position (and its size where the group controls it), so
// whatever the child's definition said about its placement is overwritten; inactive children are
// skipped and take no room. Placing allocates nothing.
#include <memory>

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

  // Places the children now (the late phase calls this each frame).
  virtual void PlaceChildren() = 0;
  // The size the group needs for its current children (what a ContentSizeFitter applies).
  virtual Vec2 PreferredSize() const = 0;

  const Platform::Padding& Padding() const { return padding; }
  void SetPadding(const Platform::Padding& p) { padding = p; }
  Platform::Alignment ChildAlignment() const { return childAlignment; }
  void SetChildAlignment(Platform::Alignment a) { childAlignment = a; }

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

  Platform::Padding padding;
  Platform::Alignment childAlignment = Platform::Alignment::UpperLeft;

 private:
  std::weak_ptr<UiSystems> systems_;
};

}  // namespace Platform
