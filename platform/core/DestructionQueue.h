#pragma once
// Deferred destruction: Destroy() marks an object (with its subtree) or a component as going and
// queues it; Run(), at the end of the frame, disables and destroys what was queued (hooks that
// destroy more are served in further rounds, up to a bound) and frees it. DestroyTreeNow does the
// same at once for a tree already detached from its parent (scene unloads, engine teardown).
// After any removal the routines of dead hosts are reaped before the memory goes, since a routine
// frame may hold the last reference to something.
#include <memory>
#include <vector>

namespace Platform {

class Component;
class GameObject;
class RoutineScheduler;

class DestructionQueue {
 public:
  explicit DestructionQueue(RoutineScheduler& routines) : routines_(routines) {}

  void Defer(GameObject* object);
  void Defer(Component* component);
  void DestroyTreeNow(std::unique_ptr<GameObject> object);
  void Run();

 private:
  RoutineScheduler& routines_;
  std::vector<GameObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
};

}  // namespace Platform
