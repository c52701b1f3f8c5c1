#pragma once
// Base of every behaviour attached to an object. The engine calls the hooks in the frame order of
// the engine (see Engine.h): Awake when the object first becomes active (at creation for active
// objects), OnEnable/OnDisable when the component becomes active-and-enabled or stops being so,
// Start once before its first Update, Update and LateUpdate each frame while active and enabled,
// OnDestroy when it is removed (only if Awake ran). Components are destroyed through
// Destroy(); the removal is deferred to the end of the frame.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Signal.h"

namespace Platform {

class GameObject;
class Engine;

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override;

  GameObject* Owner() const { return owner_; }
  // The registered type name (screen definitions use it), or "" for unregistered types.
  const std::string& TypeName() const { return typeName_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return enabled_ && owner_ && ownerActive_; }
  bool IsDestroying() const { return destroying_; }
  bool HasStarted() const { return started_; }

  // Starts a routine hosted by this component; its first step runs inside this call.
  RoutineHandle StartRoutine(Routine routine);
  // Ends every routine hosted by this component without further steps.
  void StopAllRoutines();

  // Keeps a signal connection for as long as this component lives.
  void Own(Connection connection) { connections_.push_back(std::move(connection)); }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The defaults note that the class has no such hook, so that the engine stops calling it: a
  // frame costs nothing for the many components that only draw or answer events.
  virtual void Update() { MarkHookless(noUpdate_); }
  virtual void LateUpdate() { MarkHookless(noLate_); }
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class DestructionQueue;

  // The flags come first, next to the object's vtable pointer: every frame phase reads them for
  // every component, so they share its cache line.
  GameObject* owner_ = nullptr;
  bool updates_ = false;  // Update and LateUpdate run: see RefreshUpdates
  bool enabled_ = true;
  bool ownerActive_ = true;  // the owner's ActiveInHierarchy, kept by the owner
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroying_ = false;
  bool noUpdate_ = false;  // the class keeps the default Update
  bool noLate_ = false;    // the class keeps the default LateUpdate
  std::string typeName_;
  std::vector<Connection> connections_;

  // Call after any change of the flags it reads.
  void RefreshUpdates() { updates_ = started_ && enabled_ && ownerActive_ && !destroying_; }
  static void MarkHookless(bool& flag) {
    flag = true;
    ++hooklessFound_;
  }
  // Counts components found to keep a default hook: the engine's lists of hooks to call are
  // filtered again when it moves.
  static inline std::uint64_t hooklessFound_ = 0;
};

// Destroys an object (with its children) or a component at the end of this frame.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace Platform
