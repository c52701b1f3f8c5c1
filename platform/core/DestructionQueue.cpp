/*
 * Tears objects and components down in two phases: Defer only marks and queues, and Run later
 * calls the hooks, detaches each item from the vector that owns it and frees it. Run takes
 * components first, then objects, whose trees go through DestroyTreeNow. The queues hold raw
 * pointers, so ownership stays with the parent, scene or object until removal.
 */
#include "platform/core/DestructionQueue.h"

#include <algorithm>

#include "platform/core/GuardedHook.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/TreeWalk.h"

namespace Platform {

// The early return also turns away descendants of an object already marked. A child deferred
// before its parent still ends up queued beside it, which Run sorts out.
void DestructionQueue::Defer(GameObject* object) {
  if (!object || object->destroying_) return;
  Walk(object, [](GameObject* o) {
    o->destroying_ = true;
    for (auto& c : o->components_) {
      c->destroying_ = true;
      c->RefreshUpdates();
    }
  });
  GameObject::TouchStructure();
  destroyObjects_.push_back(object);
}

void DestructionQueue::Defer(Component* component) {
  if (!component || component->destroying_) return;
  component->destroying_ = true;
  component->RefreshUpdates();
  destroyComponents_.push_back(component);
}

void DestructionQueue::DestroyTreeNow(std::unique_ptr<GameObject> object) {
  GameObject* root = object.get();
  GameObject::TouchStructure();
  std::vector<GameObject*> all;
  Walk(root, [&](GameObject* o) {
    o->destroying_ = true;
    all.push_back(o);
  });
  // OnDisable goes through the whole collected tree before the first OnDestroy, so no OnDestroy
  // here runs while a collected component still awaits its OnDisable.
  for (GameObject* o : all) {
    // Indexed, with size() read again each time, because a hook that adds a component may
    // reallocate the vector.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->destroying_ = true;
      c->RefreshUpdates();
      if (c->enableCalled_) {
        // Cleared before the call, so a nested teardown started by the hook does not call it
        // again.
        c->enableCalled_ = false;
        Guarded("OnDisable", c, [c] { c->OnDisable(); });
      }
    }
  }
  for (GameObject* o : all) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awoken_) {
        c->awoken_ = false;
        Guarded("OnDestroy", c, [c] { c->OnDestroy(); });
      }
      for (auto& conn : c->connections_) conn.Disconnect();
      c->MarkDead();
    }
  }
  for (GameObject* o : all) o->MarkDead();
  routines_.MarkReapNeeded();
  // A routine frame may hold the last reference to something; end them before the memory goes.
  routines_.Reap();
  object.reset();
}

void DestructionQueue::Run() {
  // Each round swaps the queues out, so what hooks defer waits for a later pass; entries left
  // after 64 rounds stay queued for the next Run.
  for (int rounds = 0; rounds < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty());
       ++rounds) {
    std::vector<Component*> comps;
    comps.swap(destroyComponents_);
    for (Component* c : comps) {
      if (!c->IsAlive()) continue;
      GameObject* o = c->owner_;
      if (o->destroying_) continue;  // goes with its object below
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded("OnDisable", c, [c] { c->OnDisable(); });
      }
      if (c->awoken_) {
        c->awoken_ = false;
        Guarded("OnDestroy", c, [c] { c->OnDestroy(); });
      }
      for (auto& conn : c->connections_) conn.Disconnect();
      c->MarkDead();
      routines_.MarkReapNeeded();
      routines_.Reap();
      // Looked up only after the hooks, which may have shifted the vector; the erase frees the
      // component.
      auto it = std::find_if(o->components_.begin(), o->components_.end(),
                             [&](auto& p) { return p.get() == c; });
      if (it != o->components_.end()) o->components_.erase(it);
      GameObject::TouchStructure();
    }
    std::vector<GameObject*> objs;
    objs.swap(destroyObjects_);
    for (GameObject* o : objs) {
      if (!o->IsAlive()) continue;
      // Skip objects whose ancestor is going too: they go with it.
      bool ancestorGoing = false;
      // With C above A above B, deferring B and then C queues both but not A. From B the walk
      // passes A, marked yet in neither list, and stops at C, so B goes once, with C's tree.
      for (GameObject* p = o->parent_; p; p = p->parent_) {
        if (p->destroying_) {
          auto found = std::find(objs.begin(), objs.end(), p);
          if (found != objs.end() || std::find(destroyObjects_.begin(), destroyObjects_.end(), p) !=
                                         destroyObjects_.end()) {
            ancestorGoing = true;
            break;
          }
        }
      }
      if (ancestorGoing) continue;
      // Stays null when neither the parent nor the scene holds the object, and then nothing is
      // destroyed.
      std::unique_ptr<GameObject> owned;
      if (o->parent_) {
        auto& sib = o->parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == o; });
        if (it != sib.end()) {
          owned = std::move(*it);
          sib.erase(it);
          o->parent_->ChildrenChanged();
        }
      } else if (o->scene_) {
        auto& roots = o->scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == o; });
        if (it != roots.end()) {
          owned = std::move(*it);
          roots.erase(it);
        }
      }
      if (owned) DestroyTreeNow(std::move(owned));
    }
  }
  routines_.Reap();
}

}  // namespace Platform
