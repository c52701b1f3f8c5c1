#pragma once
// Lifts its object's subtree above every scene: the subtree is drawn, and takes taps, after all
// the scenes' other objects, in the order such subtrees are met. A window in a screen's scene
// then dims the whole canvas, the overlay's header and footer included, and its backdrop keeps
// taps from reaching the footer below. Placement is unchanged: the subtree is laid out in its
// parent as before. Hazard: an ancestor's clipping does not apply to a lifted subtree, so lift
// only objects that are not inside a scroll view's viewport.
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/PointerEvents.h"

namespace Platform {

class TopLayer : public Component, public LayerLifter {
 public:
  static void DeclareFields(FieldList<TopLayer>&) {}
  bool LiftsSubtree() const override { return IsActiveAndEnabled(); }
};

}  // namespace Platform
