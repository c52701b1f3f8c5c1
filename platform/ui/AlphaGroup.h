#pragma once
// An alpha for a whole subtree: drawing multiplies the alpha of every graphic below this object
// (this object included) by the product of the AlphaGroups above it. Animators fade windows with
// it. It does not change hit testing: a faded-out window still takes taps until it is hidden.
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"

namespace Platform {

class GameObject;

class AlphaGroup : public Component {
 public:
  static void DeclareFields(FieldList<AlphaGroup>& f) { f.Add("alpha", &AlphaGroup::alpha); }
  float Alpha() const { return alpha; }
  void SetAlpha(float a) { alpha = a; }

  // The product of the alphas of the enabled AlphaGroups on `object` and its ancestors.
  static float GroupAlpha(const GameObject* object);

 private:
  float alpha = 1.0f;
};

}  // namespace Platform
