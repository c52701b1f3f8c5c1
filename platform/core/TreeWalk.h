#pragma once
// Pre-order walk over an object tree that tolerates the visitor changing it: children are looked up
// by index each time, so a child added during the walk is visited and a removed one is not.
#include <cstddef>

#include "platform/core/GameObject.h"

namespace Platform {

template <class Fn>
void Walk(GameObject* o, Fn&& fn) {
  GameObject::CountTreeSteps(1);
  fn(o);
  for (std::size_t i = 0; i < o->ChildCount(); ++i) Walk(o->Child(i), fn);
}

}  // namespace Platform
