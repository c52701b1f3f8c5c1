#include "platform/core/Engine.h"

#include <thread>
#include <algorithm>
#include <chrono>

#include "platform/core/GuardedHook.h"
#include "platform/core/Log.h"
#include "platform/core/TreeWalk.h"

namespace Platform {
namespace {

Engine* gCurrent = nullptr;

std::int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Engine::Engine(ClockMode clock)
    : clockMode_(clock), routines_(*this, frame_, timeMicros_), destruction_(routines_) {
  realStart_ = SteadyMicros();
  gCurrent = this;
}

Engine::~Engine() {
  // Tear down everything, with the usual hooks, while this engine is still current.
  gCurrent = this;
  Scene& orphans = scenes_.Orphans();
  Scene& persistent = scenes_.Persistent();
  for (int guard = 0; guard < 8; ++guard) {
    bool any = false;
    while (!scenes_.List().empty()) {
      DestroySceneNow(scenes_.List().back().get());
      any = true;
    }
    while (!orphans.roots_.empty()) {
      auto obj = std::move(orphans.roots_.back());
      orphans.roots_.pop_back();
      destruction_.DestroyTreeNow(std::move(obj));
      any = true;
    }
    while (!persistent.roots_.empty()) {
      auto obj = std::move(persistent.roots_.back());
      persistent.roots_.pop_back();
      destruction_.DestroyTreeNow(std::move(obj));
      any = true;
    }
    if (!any) break;
  }
  routines_.EndAll();
  if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() {
  return gCurrent;
}

// The frame. Every phase is one call, in the documented order.
void Engine::Frame() {
  AdvanceClock();
  ApplySceneOperations();  // 1
  ProcessInput();          // 2
  RunStarts();             // 3
  RunUpdates();            // 4
  RunRoutines();           // 5 (pumps first)
  RunLate();               // 6
  RunRender();             // 7
  RunDestruction();        // 8
}

void Engine::AdvanceClock() {
  ++frame_;
  std::int64_t before = timeMicros_;
  if (clockMode_ == ClockMode::Virtual) {
    timeMicros_ = std::int64_t(frame_ * 1'000'000 / 60);
  } else {
    timeMicros_ = SteadyMicros() - realStart_;
  }
  deltaMicros_ = timeMicros_ - before;
}

// ---------------------------------------------------------------------------------------------
// Scenes

std::shared_ptr<SceneOperation> Engine::LoadScene(const std::string& name, LoadSceneMode mode,
                                                  bool async) {
  auto op = std::make_shared<SceneOperation>();
  op->sceneName_ = name;
  Scene* raw = scenes_.AddRequested(name);
  pending_.push_back({PendingOp::Kind::Load, mode, name, raw, op, frame_ + (async ? 2 : 1)});
  return op;
}

std::shared_ptr<SceneOperation> Engine::UnloadScene(const std::string& name) {
  auto op = std::make_shared<SceneOperation>();
  op->sceneName_ = name;
  pending_.push_back(
      {PendingOp::Kind::Unload, LoadSceneMode::Additive, name, nullptr, op, frame_ + 2});
  return op;
}

void Engine::ApplySceneOperations() {
  if (pending_.empty()) return;
  // Everything due now, in request order; a later request never overtakes an earlier one.
  std::size_t due = 0;
  while (due < pending_.size() && pending_[due].dueFrame <= frame_) ++due;
  if (due == 0) return;
  for (std::size_t i = 0; i < due; ++i) applying_.push_back(std::move(pending_[i]));
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(due));
  for (PendingOp& p : applying_) {
    if (p.kind == PendingOp::Kind::Load) {
      ApplyLoad(p);
    } else {
      if (Scene* target = scenes_.LastLoaded(p.name)) {
        DestroySceneNow(target);
      } else {
        p.op->error_ = "no loaded scene named '" + p.name + "'";
      }
    }
    p.op->done_ = true;
  }
  applying_.clear();
  routines_.Reap();
}

bool Engine::ApplyLoad(PendingOp& p) {
  std::vector<std::unique_ptr<GameObject>> roots;
  std::shared_ptr<SceneDefinition> def;
  std::string file = "screens/" + p.name + ".json";
  try {
    def = SceneDefinition::LoadFile(screensDir_ + "/" + p.name + ".json", file);
    def->BuildRoots(registry_, roots, p.name);
  } catch (const DefinitionError& e) {
    Log::Error(std::string("scene '") + p.name + "' was not loaded: " + e.what());
    p.op->error_ = e.what();
    scenes_.Remove(p.scene);
    return false;
  }
  if (p.mode == LoadSceneMode::Replace) {
    // Every scene loaded before goes, with all its objects; persistent ones stay.
    for (;;) {
      auto& list = scenes_.List();
      auto it = std::find_if(list.begin(), list.end(),
                             [&](auto& s) { return s->loaded_ && s.get() != p.scene; });
      if (it == list.end()) break;
      DestroySceneNow(it->get());
    }
    Scene& orphans = scenes_.Orphans();
    while (!orphans.roots_.empty()) {
      auto obj = std::move(orphans.roots_.back());
      orphans.roots_.pop_back();
      destruction_.DestroyTreeNow(std::move(obj));
    }
  }
  Scene* scene = p.scene;
  scene->definition_ = def;
  for (auto& r : roots) {
    r->scene_ = scene;
    scene->roots_.push_back(std::move(r));
  }
  scene->loaded_ = true;
  GameObject::TouchStructure();
  // Bring the new objects to life: Awake, then OnEnable for active ones.
  for (std::size_t i = 0; i < scene->roots_.size(); ++i) {
    GameObject* root = scene->roots_[i].get();
    Walk(root, [](GameObject* o) { o->awakeDone_ = true; });
    ActivateComponents(root);
  }
  return true;
}

void Engine::DestroySceneNow(Scene* scene) {
  scene->loaded_ = false;  // no new objects land here while it goes
  GameObject::TouchStructure();
  while (!scene->roots_.empty()) {
    auto obj = std::move(scene->roots_.front());
    scene->roots_.erase(scene->roots_.begin());
    destruction_.DestroyTreeNow(std::move(obj));
  }
  scenes_.Remove(scene);
  routines_.MarkReapNeeded();
}

std::vector<Scene*> Engine::Scenes() const {
  return scenes_.Scenes();
}

std::vector<std::string> Engine::LoadedSceneNames() const {
  return scenes_.LoadedSceneNames();
}

Scene* Engine::FindScene(std::string_view name) const {
  return scenes_.FindScene(name);
}

Scene& Engine::ActiveScene() {
  return scenes_.ActiveScene();
}

GameObject* Engine::FindObject(std::string_view path) const {
  return scenes_.FindObject(path);
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  raw->awakeDone_ = true;
  if (parent) {
    raw->parent_ = parent;
    raw->RefreshActiveInHierarchy();
    parent->children_.push_back(std::move(obj));
    parent->ChildrenChanged();
  } else {
    Scene& s = ActiveScene();
    raw->scene_ = &s;
    s.roots_.push_back(std::move(obj));
  }
  GameObject::TouchStructure();
  return raw;
}

void Engine::MarkPersistent(GameObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  Scene* from = object->scene_;
  Scene* persistent = &scenes_.Persistent();
  if (!from || from == persistent) return;
  auto& roots = from->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == object; });
  if (it == roots.end()) return;
  auto owned = std::move(*it);
  roots.erase(it);
  owned->scene_ = persistent;
  persistent->roots_.push_back(std::move(owned));
  GameObject::TouchStructure();
}

GameObject* Engine::Instantiate(const TemplateRef& templ, GameObject* parent) {
  if (!templ.IsSet()) {
    Log::Error("Instantiate: the template reference is empty (check the screen definition)");
    return nullptr;
  }
  std::unique_ptr<GameObject> tree;
  try {
    tree = templ.definition->BuildTemplate(registry_, *templ.node, templ.name);
  } catch (const DefinitionError& e) {
    Log::Error(std::string("Instantiate failed: ") + e.what());
    return nullptr;
  }
  GameObject* raw = tree.get();
  if (parent) {
    raw->parent_ = parent;
    raw->RefreshActiveInHierarchy();
    parent->children_.push_back(std::move(tree));
    parent->ChildrenChanged();
  } else {
    Scene& s = ActiveScene();
    raw->scene_ = &s;
    s.roots_.push_back(std::move(tree));
  }
  GameObject::TouchStructure();
  Walk(raw, [](GameObject* o) { o->awakeDone_ = true; });
  if (raw->ActiveInHierarchy()) ActivateComponents(raw);
  return raw;
}

void Engine::VisitAll(const std::function<void(GameObject*)>& fn) const {
  auto visitScene = [&](const Scene& s) {
    for (std::size_t i = 0; i < s.roots_.size(); ++i) Walk(s.roots_[i].get(), fn);
  };
  scenes_.ForEachLive(visitScene);
}

void Engine::OnComponentAttached(Component* c) {
  // Every way a component becomes due for Start (attached, enabled, its object activated or
  // loaded) passes here.
  startsPending_ = true;
  GameObject* o = c->owner_;
  if (!o || !o->awakeDone_ || c->destroying_ || !o->ActiveInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded("Awake", c, [c] { c->Awake(); });
  }
  if (c->enabled_ && !c->enableCalled_ && !c->destroying_ && c->owner_->ActiveInHierarchy()) {
    c->enableCalled_ = true;
    Guarded("OnEnable", c, [c] { c->OnEnable(); });
  }
}

std::vector<Weak<GameObject>>& Engine::ObjectsOf(GameObject* root, WalkBuffer& lease) {
  // A hook may activate or deactivate other objects while a list is in use: one buffer per level
  // of nesting. Buffers keep their capacity, so bringing a large screen to life does not grow a
  // list by doubling on every load (large blocks that also make the allocator sweep its caches).
  if (walkBuffers_.size() <= walkDepth_) walkBuffers_.emplace_back();
  lease.engine = this;
  std::vector<Weak<GameObject>>& objects = walkBuffers_[walkDepth_++];
  Walk(root, [&](GameObject* o) { objects.emplace_back(o); });
  return objects;
}

Engine::WalkBuffer::~WalkBuffer() {
  if (!engine) return;
  engine->walkBuffers_[--engine->walkDepth_].clear();
}

void Engine::ActivateComponents(GameObject* root) {
  WalkBuffer lease;
  std::vector<Weak<GameObject>>& objects = ObjectsOf(root, lease);
  for (auto& w : objects) {
    GameObject* o = w.Get();
    if (!o || !o->ActiveInHierarchy() || !o->awakeDone_) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      Weak<GameObject> alive(o);
      OnComponentAttached(c);
      if (!alive) break;
    }
  }
}

void Engine::DeactivateComponents(GameObject* root) {
  WalkBuffer lease;
  std::vector<Weak<GameObject>>& objects = ObjectsOf(root, lease);
  for (auto& w : objects) {
    GameObject* o = w.Get();
    if (!o) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded("OnDisable", c, [c] { c->OnDisable(); });
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle phases

// Components under an inactive or dying object are left out with their whole subtree: no phase
// calls them (each wants its object active in the hierarchy), and showing them again changes
// the structure version, which collects them then.
void Engine::CollectComponents(std::vector<Component*>& out) const {
  out.clear();
  auto visit = [&out](auto& self, GameObject* o) -> void {
    GameObject::CountTreeSteps(1);
    if (!o->activeSelf_ || o->destroying_) return;
    for (auto& c : o->components_) out.push_back(c.get());
    for (auto& child : o->children_) self(self, child.get());
  };
  auto collect = [&](const Scene& s) {
    for (std::size_t i = 0; i < s.roots_.size(); ++i) visit(visit, s.roots_[i].get());
  };
  scenes_.ForEachLive(collect);
}

// The list a phase works on is what a walk of the trees would collect when the phase begins; it is
// kept between phases and frames and collected again only after the trees changed (see
// GameObject::StructureVersion), so an idle frame walks nothing. Every removal of an object or a
// component changes the version, so the list never holds freed components when a phase begins;
// during a phase nothing is freed (destroying is deferred). Update and LateUpdate work on the
// components of that list whose class has the hook: a component that keeps a default one says so
// the first time it is called, and is left out from the next phase on.
void Engine::RefreshSnapshot() {
  bool changed = false;
  if (snapshotVersion_ != GameObject::StructureVersion()) {
    CollectComponents(snapshot_);
    snapshotVersion_ = GameObject::StructureVersion();
    changed = true;
  }
  if (changed || hooklessSeen_ != Component::hooklessFound_) {
    updaters_.clear();
    laters_.clear();
    for (Component* c : snapshot_) {
      if (!c->noUpdate_) updaters_.push_back(c);
      if (!c->noLate_) laters_.push_back(c);
    }
    hooklessSeen_ = Component::hooklessFound_;
  }
}

// A hook that throws is logged and the phase goes on with the next component.
template <class Eligible, class Hook>
void Engine::RunPhase(const char* phase, const std::vector<Component*>& list, Eligible eligible,
                      Hook hook) {
  // One try around the whole loop keeps the loop as tight as a bare one; after a throw the loop
  // goes on with the next component.
  const std::size_t count = list.size();
  std::size_t i = 0;
  while (i < count) {
    try {
      for (; i < count; ++i) {
        Component* c = list[i];
        // Components are scattered on the heap; asking for a few ahead overlaps the misses.
        if (i + 32 < count) __builtin_prefetch(list[i + 32]);
        if (eligible(c)) hook(c);
      }
    } catch (...) {
      ReportHookException(phase, list[i]);
    }
    ++i;
  }
}

void Engine::RunStarts() {
  if (!startsPending_) return;
  startsPending_ = false;
  RefreshSnapshot();
  RunPhase(
      "Start", snapshot_,
      [](Component* c) {
        return !c->started_ && c->awoken_ && !c->destroying_ && c->IsActiveAndEnabled();
      },
      [](Component* c) {
        c->started_ = true;
        c->RefreshUpdates();
        c->Start();
      });
}

void Engine::RunUpdates() {
  RefreshSnapshot();
  RunPhase(
      "Update", updaters_, [](Component* c) { return c->updates_; },
      [this](Component* c) {
        ++hookCalls_;
        c->Update();
      });
}

void Engine::RunLate() {
  RefreshSnapshot();
  RunPhase(
      "LateUpdate", laters_, [](Component* c) { return c->updates_; },
      [this](Component* c) {
        ++hookCalls_;
        c->LateUpdate();
      });
  const std::size_t count = services_.size();
  for (std::size_t i = 0; i < count && i < services_.size(); ++i) {
    if (services_[i].late && services_[i].fn) services_[i].fn();
  }
}

void Engine::RunRender() {
  if (renderer_) renderer_->Render(*this);
}

void Engine::WaitForNextFrame(std::chrono::steady_clock::time_point due) {
  if (idleWait_) {
    idleWait_(due);
  } else {
    std::this_thread::sleep_until(due);
  }
}

std::uint64_t Engine::AddPump(std::function<void()> fn) {
  services_.push_back({nextServiceId_, std::move(fn), false});
  return nextServiceId_++;
}

std::uint64_t Engine::AddLateSystem(std::function<void()> fn) {
  services_.push_back({nextServiceId_, std::move(fn), true});
  return nextServiceId_++;
}

void Engine::RemoveService(std::uint64_t id) {
  std::erase_if(services_, [&](const Service& s) { return s.id == id; });
}

template <class Hook>
void Engine::Notify(Hook hook) {
  // A list of its own: a notification may come from inside a phase, whose list must stay put.
  std::vector<Component*> list;
  CollectComponents(list);
  for (Component* c : list) {
    if (c->IsAlive() && c->awoken_ && !c->destroying_ && c->IsActiveAndEnabled()) {
      Guarded("app notification", c, [&] { hook(c); });
    }
  }
}

void Engine::SendPause(bool paused) {
  Notify([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::SendFocus(bool focused) {
  Notify([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::SendQuit() {
  if (quitting_) return;
  quitting_ = true;
  Notify([](Component* c) { c->OnApplicationQuit(); });
}

// ---------------------------------------------------------------------------------------------
// Input, routines and destruction live in their own classes; these forward to them.

void Engine::ProcessInput() {
  inputRouter_.Process(input_, scenes_);
}

void Engine::RunRoutines() {
  const std::size_t count = services_.size();
  for (std::size_t i = 0; i < count && i < services_.size(); ++i) {
    if (!services_[i].late && services_[i].fn) services_[i].fn();
  }
  routines_.Run();
}

void Engine::RunDestruction() {
  destruction_.Run();
}

RoutineHandle Engine::StartRoutine(Component* host, Routine routine) {
  return routines_.Start(host, std::move(routine));
}

std::shared_ptr<RoutineState> Engine::StartChild(RoutineRecord* parent, Routine child) {
  return routines_.StartChild(parent, std::move(child));
}

void Engine::StopRoutines(Component* host) {
  routines_.Stop(host);
}

std::size_t Engine::RunningRoutineCount() const {
  return routines_.RunningCount();
}

void Engine::WaitUntil(RoutineRecord* r, std::int64_t deltaMicros) {
  routines_.WaitUntil(r, deltaMicros);
}

void Engine::WaitOperation(RoutineRecord* r, std::shared_ptr<AsyncOperation> op) {
  routines_.WaitOperation(r, std::move(op));
}

void Engine::WaitRoutine(RoutineRecord* r, std::shared_ptr<RoutineState> other) {
  routines_.WaitRoutine(r, std::move(other));
}

void Engine::DestroyDeferred(GameObject* object) {
  destruction_.Defer(object);
}

void Engine::DestroyDeferred(Component* component) {
  destruction_.Defer(component);
}

}  // namespace Platform
