/*
 * Walks from an object up through its parents, multiplying group alphas: 0.5 under 0.5 gives 0.25,
 * and no groups give 1.
 */
#include "platform/ui/AlphaGroup.h"

#include "platform/core/GameObject.h"

namespace Platform {

float AlphaGroup::GroupAlpha(const GameObject* object) {
  float a = 1.0f;
  for (const GameObject* o = object; o; o = o->Parent()) {
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
      auto* g = dynamic_cast<const AlphaGroup*>(o->ComponentAt(i));
      if (g && g->Enabled() && !g->IsDestroying()) a *= g->alpha;
    }
  }
  return a;
}

}  // namespace Platform
