#pragma once
// The engine: one thread, one frame function (Frame), in this order:
//   1. scene operations due now (loads requested earlier take effect; async loads and unloads
//      complete; a replacing load destroys every object of every loaded scene but persistent ones;
//      new objects' components get Awake, then OnEnable when active)
//   2. input (pointer and keyboard events; clicks go to the topmost raycast target)
//   3. Start of components that have not started
//   4. Update
//   5. pumps (the HTTP client), then routines whose wait is over, one step each
//   6. LateUpdate, then late systems (layout, tweens, animators)
//   7. render (headless: nothing unless a screenshot is asked for)
//   8. deferred destruction (OnDisable, OnDestroy; routines of dead hosts end)
// Iteration in every phase works on a snapshot taken when the phase begins: what is added during a
// phase runs next frame, what is destroyed is skipped. Headless mode advances a virtual clock by
// 1/60 s per frame (integer microseconds, so it never drifts); windowed mode uses the real clock.
//
// There is one current engine per process (Engine::Current()); tests make their own.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/DestructionQueue.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/InputRouter.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneDefinition.h"
#include "platform/core/SceneSet.h"

namespace Platform {

struct RoutineRecord;

enum class LoadSceneMode { Replace, Additive };

// A scene load or unload in progress; done once it has taken effect.
class SceneOperation : public AsyncOperation {
 public:
  bool IsDone() const override { return done_; }
  const std::string& SceneName() const { return sceneName_; }
  // Empty on success; the reason otherwise (a missing or bad screen definition).
  const std::string& Error() const { return error_; }

 private:
  friend class Engine;
  std::string sceneName_;
  std::string error_;
  bool done_ = false;
};

// Draws a frame. The SDL and headless backends implement it.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual void Render(Engine& engine) = 0;
};

class Engine {
 public:
  enum class ClockMode { Virtual, Real };

  explicit Engine(ClockMode clock = ClockMode::Virtual);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process. Null when none exists.
  static Engine* Current();

  // One frame, in the order above.
  void Frame();
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  std::uint64_t FrameCount() const { return frame_; }
  // Update and LateUpdate calls made so far: lets a test check that a frame calls only the
  // components that have such a hook.
  std::uint64_t HookCalls() const { return hookCalls_; }
  // The frame clock, in microseconds since the engine started.
  std::int64_t TimeMicros() const { return timeMicros_; }
  double Time() const { return double(timeMicros_) / 1e6; }
  double DeltaTime() const { return double(deltaMicros_) / 1e6; }
  ClockMode Clock() const { return clockMode_; }

  // --- scenes -------------------------------------------------------------------------------
  void SetScreensDirectory(std::string dir) { screensDir_ = std::move(dir); }
  const std::string& ScreensDirectory() const { return screensDir_; }
  ComponentRegistry& Registry() { return registry_; }
  // Requests a load of screens/<name>.json. A synchronous load takes effect at the start of the
  // next frame; an asynchronous one a frame later (callers wait on the returned operation).
  // Either way the scene is listed at once, not yet loaded. Operations take effect in the order
  // they were requested.
  std::shared_ptr<SceneOperation> LoadScene(const std::string& name, LoadSceneMode mode,
                                            bool async = false);
  // Unloads the most recently loaded scene of that name, asynchronously (a frame after next).
  std::shared_ptr<SceneOperation> UnloadScene(const std::string& name);
  // Loaded scenes in load order (and requested ones, with IsLoaded() false); never the
  // persistent one.
  std::vector<Scene*> Scenes() const;
  std::vector<std::string> LoadedSceneNames() const;
  Scene* FindScene(std::string_view name) const;  // a loaded one
  Scene& PersistentScene() { return scenes_.Persistent(); }
  // Where new objects go: the first loaded scene.
  Scene& ActiveScene();
  // Object by "scene/Root/Child" ("/Root/Child" or a bare root for the persistent scene).
  GameObject* FindObject(std::string_view path) const;

  // --- objects ------------------------------------------------------------------------------
  // A new active root object in the active scene (or under `parent`).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Moves a root object to the persistent scene, so it survives replacing loads.
  void MarkPersistent(GameObject* object);
  // A fresh object tree from a template definition, under `parent` (or at the active scene's
  // root). Its components Awake at once.
  GameObject* Instantiate(const TemplateRef& templ, GameObject* parent = nullptr);

  // Every live component of type T: loaded scenes in load order, then the persistent scene;
  // depth first in sibling order within a scene.
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> out;
    VisitAll([&](GameObject* o) {
      for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
        Component* c = o->ComponentAt(i);
        if (c->IsAlive() && !c->IsDestroying()) {
          if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        }
      }
    });
    return out;
  }
  template <class T>
  T* FindComponent() const {
    T* found = nullptr;
    VisitAll([&](GameObject* o) {
      if (found) return;
      if (T* t = o->GetComponent<T>()) found = t;
    });
    return found;
  }
  // Visits every object of loaded scenes (load order) then the persistent scene, depth first.
  void VisitAll(const std::function<void(GameObject*)>& fn) const;

  // --- input, app events, services ------------------------------------------------------------
  Platform::Input& Input() { return input_; }
  void SendPause(bool paused);
  void SendFocus(bool focused);
  // Sends OnApplicationQuit to every component and marks the engine as quitting.
  void SendQuit();
  bool IsQuitting() const { return quitting_; }

  // Runs at the start of the routine phase each frame (the HTTP client's step).
  std::uint64_t AddPump(std::function<void()> fn);
  // Runs after LateUpdate each frame (layout, tweens, animators).
  std::uint64_t AddLateSystem(std::function<void()> fn);
  void RemoveService(std::uint64_t id);
  // How a paced frame loop spends the time left before its next frame (the app steps its HTTP
  // client there, so answers are taken in between frames); without one it sleeps.
  void SetIdleWait(std::function<void(std::chrono::steady_clock::time_point)> wait) {
    idleWait_ = std::move(wait);
  }
  void WaitForNextFrame(std::chrono::steady_clock::time_point due);
  void SetRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
  FrameRenderer* Renderer() const { return renderer_; }

  // --- routines (used by Component and the awaiters) ------------------------------------------
  RoutineHandle StartRoutine(Component* host, Routine routine);
  void StopRoutines(Component* host);
  std::size_t RunningRoutineCount() const;
  // Told of every routine ended by an exception (see RoutineScheduler::SetFailureListener).
  void SetRoutineFailureListener(RoutineScheduler::FailureListener listener) {
    routines_.SetFailureListener(std::move(listener));
  }
  // Called by awaiters while the routine is suspending.
  void WaitNextFrame(RoutineRecord* r) { routines_.WaitNextFrame(r); }
  void WaitUntil(RoutineRecord* r, std::int64_t deltaMicros);
  void WaitOperation(RoutineRecord* r, std::shared_ptr<AsyncOperation> op);
  void WaitRoutine(RoutineRecord* r, std::shared_ptr<RoutineState> other);
  // Starts a child routine for `parent`, running its first step inline. Returns the child's state.
  std::shared_ptr<RoutineState> StartChild(RoutineRecord* parent, Routine child);

  // --- destruction (Destroy() forwards here) --------------------------------------------------
  void DestroyDeferred(GameObject* object);
  void DestroyDeferred(Component* component);

  // Internal: component lifecycle on attach to a live object.
  void OnComponentAttached(Component* c);
  void ActivateComponents(GameObject* root);
  void DeactivateComponents(GameObject* root);

 private:
  struct PendingOp {
    enum class Kind { Load, Unload } kind;
    LoadSceneMode mode;
    std::string name;
    Scene* scene;  // the listed, not yet loaded entry (loads)
    std::shared_ptr<SceneOperation> op;
    std::uint64_t dueFrame;
  };
  struct Service {
    std::uint64_t id;
    std::function<void()> fn;
    bool late;
  };

  void AdvanceClock();
  void ApplySceneOperations();
  void ProcessInput();
  // Brings snapshot_ (and the hook lists filtered from it) up to date with the object trees.
  void RefreshSnapshot();
  template <class Eligible, class Hook>
  void RunPhase(const char* phase, const std::vector<Component*>& list, Eligible eligible,
                Hook hook);
  template <class Hook>
  void Notify(Hook hook);
  void RunStarts();
  void RunUpdates();
  void RunRoutines();
  void RunLate();
  void RunRender();
  void RunDestruction();

  // Hands back a buffer of ObjectsOf when it goes out of scope.
  struct WalkBuffer {
    Engine* engine = nullptr;
    WalkBuffer() = default;
    WalkBuffer(const WalkBuffer&) = delete;
    WalkBuffer& operator=(const WalkBuffer&) = delete;
    ~WalkBuffer();
  };
  // Every object of the tree under `root` (pre-order), in a reused buffer held by `lease`.
  std::vector<Weak<GameObject>>& ObjectsOf(GameObject* root, WalkBuffer& lease);

  bool ApplyLoad(PendingOp& p);
  void DestroySceneNow(Scene* scene);
  void CollectComponents(std::vector<Component*>& out) const;

  ClockMode clockMode_;
  std::uint64_t frame_ = 0;
  std::int64_t timeMicros_ = 0;
  std::int64_t deltaMicros_ = 0;
  std::int64_t realStart_ = 0;

  std::string screensDir_;
  ComponentRegistry registry_;
  SceneSet scenes_;
  std::vector<PendingOp> pending_;
  std::vector<PendingOp> applying_;

  // Buffers of ObjectsOf, one per level of nesting in use; a deque, so that adding one for a
  // deeper level leaves the ones in use where they are.
  std::deque<std::vector<Weak<GameObject>>> walkBuffers_;
  std::size_t walkDepth_ = 0;

  RoutineScheduler routines_;
  DestructionQueue destruction_;

  std::vector<Component*> snapshot_;
  std::uint64_t snapshotVersion_ = 0;
  // The components of snapshot_ whose class may have its own Update, resp. LateUpdate, in the same
  // order; filtered again when the snapshot or what is known of the hooks changes.
  std::vector<Component*> updaters_;
  std::vector<Component*> laters_;
  std::uint64_t hooklessSeen_ = ~std::uint64_t{0};
  std::uint64_t hookCalls_ = 0;
  bool startsPending_ = false;  // a component may be due for Start
  std::vector<Service> services_;
  std::vector<std::function<void()>> serviceSnapshot_;
  std::uint64_t nextServiceId_ = 1;

  Platform::Input input_;
  InputRouter inputRouter_;

  std::function<void(std::chrono::steady_clock::time_point)> idleWait_;
  FrameRenderer* renderer_ = nullptr;
  bool quitting_ = false;
};

}  // namespace Platform
