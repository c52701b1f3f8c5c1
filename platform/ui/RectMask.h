#pragma once
// Clips the descendants of its object to the object's rectangle (a scroll view's viewport): the
// renderer draws nothing of them outside it and the pointer cannot hit them there.
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/PointerEvents.h"

namespace Platform {

class RectMask : public Component, public ChildClipper {
 public:
  static void DeclareFields(FieldList<RectMask>&) {}
  bool ClipsChildren() const override { return IsActiveAndEnabled(); }
};

}  // namespace Platform
