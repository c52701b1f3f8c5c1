#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/RoutineRecord.h"

namespace Platform {
namespace {

Engine* gCurrent = nullptr;

std::int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Pre-order walk over a tree that tolerates hooks changing it: children are looked up by index
// each time, and the walk stops descending into anything that died.
template <class Fn>
void Walk(GameObject* o, Fn&& fn) {
  fn(o);
  for (std::size_t i = 0; i < o->ChildCount(); ++i) Walk(o->Child(i), fn);
}

constexpr float kDragThreshold = 10.0f;

// Runs one lifecycle hook; an exception it throws is logged with the object's path and does not
// stop the engine or the hooks of other components.
template <class Fn>
void Guarded(const char* hook, Component* c, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Exception(std::string(hook) + " of " + c->Owner()->Path() + " threw: " + e.what());
  } catch (...) {
    Log::Exception(std::string(hook) + " of " + c->Owner()->Path() + " threw");
  }
}

}  // namespace

Engine::Engine(ClockMode clock) : clockMode_(clock) {
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  persistent_->persistent_ = true;
  persistent_->loaded_ = true;
  orphan_ = std::make_unique<Scene>("");
  orphan_->loaded_ = true;
  realStart_ = SteadyMicros();
  gCurrent = this;
}

Engine::~Engine() {
  // Tear down everything, with the usual hooks, while this engine is still current.
  gCurrent = this;
  for (int guard = 0; guard < 8; ++guard) {
    bool any = false;
    while (!scenes_.empty()) {
      DestroySceneNow(scenes_.back().get());
      any = true;
    }
    while (!orphan_->roots_.empty()) {
      auto obj = std::move(orphan_->roots_.back());
      orphan_->roots_.pop_back();
      DestroyTreeNow(std::move(obj));
      any = true;
    }
    while (!persistent_->roots_.empty()) {
      auto obj = std::move(persistent_->roots_.back());
      persistent_->roots_.pop_back();
      DestroyTreeNow(std::move(obj));
      any = true;
    }
    if (!any) break;
  }
  for (auto& r : routines_) {
    if (!r->finished && r->handle) {
      r->handle.destroy();
      r->handle = {};
      r->state->done = true;
      r->finished = true;
    }
  }
  routines_.clear();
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
  auto scene = std::make_unique<Scene>(name);
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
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
      Scene* target = nullptr;
      for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
        if ((*it)->loaded_ && (*it)->name_ == p.name) {
          target = it->get();
          break;
        }
      }
      if (target) {
        DestroySceneNow(target);
      } else {
        p.op->error_ = "no loaded scene named '" + p.name + "'";
      }
    }
    p.op->done_ = true;
  }
  applying_.clear();
  ReapRoutines();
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
    auto it =
        std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == p.scene; });
    if (it != scenes_.end()) scenes_.erase(it);
    return false;
  }
  if (p.mode == LoadSceneMode::Replace) {
    // Every scene loaded before goes, with all its objects; persistent ones stay.
    for (;;) {
      auto it = std::find_if(scenes_.begin(), scenes_.end(),
                             [&](auto& s) { return s->loaded_ && s.get() != p.scene; });
      if (it == scenes_.end()) break;
      DestroySceneNow(it->get());
    }
    while (!orphan_->roots_.empty()) {
      auto obj = std::move(orphan_->roots_.back());
      orphan_->roots_.pop_back();
      DestroyTreeNow(std::move(obj));
    }
  }
  Scene* scene = p.scene;
  scene->definition_ = def;
  for (auto& r : roots) {
    r->scene_ = scene;
    scene->roots_.push_back(std::move(r));
  }
  scene->loaded_ = true;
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
  while (!scene->roots_.empty()) {
    auto obj = std::move(scene->roots_.front());
    scene->roots_.erase(scene->roots_.begin());
    DestroyTreeNow(std::move(obj));
  }
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; });
  if (it != scenes_.end()) scenes_.erase(it);
  reapNeeded_ = true;
}

std::vector<Scene*> Engine::Scenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

std::vector<std::string> Engine::LoadedSceneNames() const {
  std::vector<std::string> out;
  for (auto& s : scenes_) {
    if (s->loaded_) out.push_back(s->name_);
  }
  return out;
}

Scene* Engine::FindScene(std::string_view name) const {
  for (auto& s : scenes_) {
    if (s->loaded_ && s->name_ == name) return s.get();
  }
  return nullptr;
}

Scene& Engine::ActiveScene() {
  for (auto& s : scenes_) {
    if (s->loaded_) return *s;
  }
  return *orphan_;
}

GameObject* Engine::FindObject(std::string_view path) const {
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return nullptr;
  std::string_view sceneName = path.substr(0, slash);
  std::string_view rest = path.substr(slash + 1);
  if (sceneName.empty() || sceneName == "DontDestroyOnLoad") return persistent_->Find(rest);
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    if ((*it)->loaded_ && (*it)->name_ == sceneName) {
      if (GameObject* o = (*it)->Find(rest)) return o;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  raw->awakeDone_ = true;
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(obj));
  } else {
    Scene& s = ActiveScene();
    raw->scene_ = &s;
    s.roots_.push_back(std::move(obj));
  }
  return raw;
}

void Engine::MarkPersistent(GameObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  Scene* from = object->scene_;
  if (!from || from == persistent_.get()) return;
  auto& roots = from->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == object; });
  if (it == roots.end()) return;
  auto owned = std::move(*it);
  roots.erase(it);
  owned->scene_ = persistent_.get();
  persistent_->roots_.push_back(std::move(owned));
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
    parent->children_.push_back(std::move(tree));
  } else {
    Scene& s = ActiveScene();
    raw->scene_ = &s;
    s.roots_.push_back(std::move(tree));
  }
  Walk(raw, [](GameObject* o) { o->awakeDone_ = true; });
  if (raw->ActiveInHierarchy()) ActivateComponents(raw);
  return raw;
}

void Engine::VisitAll(const std::function<void(GameObject*)>& fn) const {
  auto visitScene = [&](const Scene& s) {
    for (std::size_t i = 0; i < s.roots_.size(); ++i) Walk(s.roots_[i].get(), fn);
  };
  visitScene(*orphan_);
  for (std::size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i]->loaded_) visitScene(*scenes_[i]);
  }
  visitScene(*persistent_);
}

void Engine::OnComponentAttached(Component* c) {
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

void Engine::ActivateComponents(GameObject* root) {
  std::vector<Weak<GameObject>> objects;
  Walk(root, [&](GameObject* o) { objects.emplace_back(o); });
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
  std::vector<Weak<GameObject>> objects;
  Walk(root, [&](GameObject* o) { objects.emplace_back(o); });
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
// Destruction

void Engine::DestroyDeferred(GameObject* object) {
  if (!object || object->destroying_) return;
  Walk(object, [](GameObject* o) {
    o->destroying_ = true;
    for (auto& c : o->components_) c->destroying_ = true;
  });
  destroyObjects_.push_back(object);
}

void Engine::DestroyDeferred(Component* component) {
  if (!component || component->destroying_) return;
  component->destroying_ = true;
  destroyComponents_.push_back(component);
}

void Engine::DestroyTreeNow(std::unique_ptr<GameObject> object) {
  GameObject* root = object.get();
  std::vector<GameObject*> all;
  Walk(root, [&](GameObject* o) {
    o->destroying_ = true;
    all.push_back(o);
  });
  for (GameObject* o : all) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->destroying_ = true;
      if (c->enableCalled_) {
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
  reapNeeded_ = true;
  // A routine frame may hold the last reference to something; end them before the memory goes.
  ReapRoutines();
  object.reset();
}

void Engine::RunDestruction() {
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
      reapNeeded_ = true;
      ReapRoutines();
      auto it = std::find_if(o->components_.begin(), o->components_.end(),
                             [&](auto& p) { return p.get() == c; });
      if (it != o->components_.end()) o->components_.erase(it);
    }
    std::vector<GameObject*> objs;
    objs.swap(destroyObjects_);
    for (GameObject* o : objs) {
      if (!o->IsAlive()) continue;
      // Skip objects whose ancestor is going too: they go with it.
      bool ancestorGoing = false;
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
      std::unique_ptr<GameObject> owned;
      if (o->parent_) {
        auto& sib = o->parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == o; });
        if (it != sib.end()) {
          owned = std::move(*it);
          sib.erase(it);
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
  if (reapNeeded_) ReapRoutines();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle phases

void Engine::CollectComponents() {
  snapshot_.clear();
  auto collect = [this](const Scene& s) {
    for (std::size_t i = 0; i < s.roots_.size(); ++i) {
      Walk(s.roots_[i].get(), [this](GameObject* o) {
        if (!o->activeSelf_ || o->destroying_) return;
        for (auto& c : o->components_) snapshot_.push_back(c.get());
      });
    }
  };
  collect(*orphan_);
  for (std::size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i]->loaded_) collect(*scenes_[i]);
  }
  collect(*persistent_);
}

// Components in the snapshot cannot be freed before the destruction phase (destroying is
// deferred and scene operations only apply in phase 1), so raw pointers are safe here. A hook that
// throws is logged and the phase goes on with the next component.
template <class Eligible, class Hook>
void Engine::RunPhase(const char* phase, Eligible eligible, Hook hook) {
  CollectComponents();
  for (std::size_t i = 0; i < snapshot_.size(); ++i) {
    Component* c = snapshot_[i];
    if (c->destroying_ || !c->IsActiveAndEnabled() || !eligible(c)) continue;
    Guarded(phase, c, [&] { hook(c); });
  }
}

void Engine::RunStarts() {
  RunPhase(
      "Start", [](Component* c) { return !c->started_ && c->awoken_; },
      [](Component* c) {
        c->started_ = true;
        c->Start();
      });
}

void Engine::RunUpdates() {
  RunPhase(
      "Update", [](Component* c) { return c->started_; }, [](Component* c) { c->Update(); });
}

void Engine::RunLate() {
  RunPhase(
      "LateUpdate", [](Component* c) { return c->started_; },
      [](Component* c) { c->LateUpdate(); });
  const std::size_t count = services_.size();
  for (std::size_t i = 0; i < count && i < services_.size(); ++i) {
    if (services_[i].late && services_[i].fn) services_[i].fn();
  }
}

void Engine::RunRender() {
  if (renderer_) renderer_->Render(*this);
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
  // A copy: a notification may change the tree, and the snapshot is reused by the phases.
  CollectComponents();
  std::vector<Component*> list = snapshot_;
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
// Input

namespace {

// Depth first in draw order: a later hit is on top of an earlier one. A clipping object hides
// the parts of its descendants outside its own rectangle, for hits as for drawing.
void HitVisit(GameObject* o, Vec2 p, GameObject*& hit) {
  if (!o->ActiveSelf() || o->IsDestroying()) return;
  bool clips = false;
  for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
    Component* c = o->ComponentAt(i);
    if (!c->Enabled() || c->IsDestroying()) continue;
    if (auto* rt = dynamic_cast<RaycastTarget*>(c); rt && rt->IsRaycastTarget()) {
      if (o->WorldRect().Contains(p)) hit = o;
    }
    if (auto* cl = dynamic_cast<ChildClipper*>(c); cl && cl->ClipsChildren()) clips = true;
  }
  if (clips && !o->WorldRect().Contains(p)) return;
  for (std::size_t i = 0; i < o->ChildCount(); ++i) HitVisit(o->Child(i), p, hit);
}

}  // namespace

GameObject* Engine::HitTest(Vec2 p) const {
  GameObject* hit = nullptr;
  for (auto& r : orphan_->roots_) HitVisit(r.get(), p, hit);
  for (auto& s : scenes_) {
    if (!s->loaded_) continue;
    for (auto& r : s->roots_) HitVisit(r.get(), p, hit);
  }
  for (auto& r : persistent_->roots_) HitVisit(r.get(), p, hit);
  return hit;
}

namespace {
template <class I>
Component* NearestHandler(GameObject* from, bool (*accept)(I*)) {
  for (GameObject* o = from; o; o = o->Parent()) {
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
      Component* c = o->ComponentAt(i);
      if (!c->Enabled() || c->IsDestroying()) continue;
      if (I* h = dynamic_cast<I*>(c); h && accept(h)) return c;
    }
  }
  return nullptr;
}
bool AnyPointer(PointerHandler*) {
  return true;
}
bool Dragger(PointerHandler* h) {
  return h->WantsDrag();
}
bool AnyText(TextInputHandler*) {
  return true;
}
}  // namespace

void Engine::ProcessInput() {
  input_.pressedThisFrame_ = false;
  // A field whose window closed (or that was disabled) loses the focus, so typing never goes to
  // something the user cannot see.
  if (Component* f = focused_.Get(); f && (f->IsDestroying() || !f->IsActiveAndEnabled())) {
    focused_.Reset();
    dynamic_cast<TextInputHandler*>(f)->OnBlur();
  }
  if (input_.queued_.empty()) return;
  input_.processing_.swap(input_.queued_);
  for (const InputEvent& ev : input_.processing_) {
    PointerEvent pe{ev.position, pressPos_, ev.position - lastPos_};
    switch (ev.kind) {
      case InputEvent::Kind::PointerDown: {
        input_.pressedThisFrame_ = true;
        input_.held_ = true;
        input_.position_ = ev.position;
        pressPos_ = lastPos_ = ev.position;
        pe = {ev.position, ev.position, {0, 0}};
        dragging_ = false;
        GameObject* hit = HitTest(ev.position);
        pressedHandlerRef_ = hit ? Weak<Component>(NearestHandler<PointerHandler>(hit, AnyPointer))
                                 : Weak<Component>();
        dragHandlerRef_ =
            hit ? Weak<Component>(NearestHandler<PointerHandler>(hit, Dragger)) : Weak<Component>();
        Component* text = hit ? NearestHandler<TextInputHandler>(hit, AnyText) : nullptr;
        if (focused_.Get() != text) {
          if (auto* old = focused_.Get()) dynamic_cast<TextInputHandler*>(old)->OnBlur();
          focused_ = Weak<Component>(text);
          if (text) dynamic_cast<TextInputHandler*>(text)->OnFocus();
        }
        if (auto* h = pressedHandlerRef_.Get()) dynamic_cast<PointerHandler*>(h)->OnPointerDown(pe);
        break;
      }
      case InputEvent::Kind::PointerMove: {
        input_.position_ = ev.position;
        if (input_.held_) {
          Vec2 d = ev.position - pressPos_;
          if (!dragging_ && (d.x * d.x + d.y * d.y) > kDragThreshold * kDragThreshold) {
            if (auto* h = dragHandlerRef_.Get()) {
              dragging_ = true;
              dynamic_cast<PointerHandler*>(h)->OnBeginDrag(pe);
            }
          }
          if (dragging_) {
            if (auto* h = dragHandlerRef_.Get()) dynamic_cast<PointerHandler*>(h)->OnDrag(pe);
          }
        }
        lastPos_ = ev.position;
        break;
      }
      case InputEvent::Kind::PointerUp: {
        input_.position_ = ev.position;
        input_.held_ = false;
        if (dragging_) {
          if (auto* h = dragHandlerRef_.Get()) dynamic_cast<PointerHandler*>(h)->OnEndDrag(pe);
        }
        Component* pressed = pressedHandlerRef_.Get();
        if (pressed) dynamic_cast<PointerHandler*>(pressed)->OnPointerUp(pe);
        if (!dragging_ && pressed) {
          GameObject* hit = HitTest(ev.position);
          Component* under = hit ? NearestHandler<PointerHandler>(hit, AnyPointer) : nullptr;
          if (under == pressed) dynamic_cast<PointerHandler*>(pressed)->OnPointerClick(pe);
        }
        dragging_ = false;
        pressedHandlerRef_.Reset();
        dragHandlerRef_.Reset();
        lastPos_ = ev.position;
        break;
      }
      case InputEvent::Kind::Text:
        if (auto* f = focused_.Get())
          dynamic_cast<TextInputHandler*>(f)->OnTextInput(ev.text.c_str());
        break;
      case InputEvent::Kind::Composition:
        if (auto* f = focused_.Get())
          dynamic_cast<TextInputHandler*>(f)->OnComposition(ev.text.c_str());
        break;
      case InputEvent::Kind::Backspace:
        if (auto* f = focused_.Get()) dynamic_cast<TextInputHandler*>(f)->OnBackspace();
        break;
      case InputEvent::Kind::Submit:
        if (auto* f = focused_.Get()) dynamic_cast<TextInputHandler*>(f)->OnSubmit();
        break;
    }
  }
  input_.processing_.clear();
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle Engine::StartRoutine(Component* host, Routine routine) {
  if (!routine.Valid() || !host || !host->IsAlive() || host->destroying_) return RoutineHandle();
  auto rec = std::make_unique<RoutineRecord>();
  rec->handle = routine.Release();
  rec->host = Weak<Component>(host);
  rec->hostRaw = host;
  rec->state = std::make_shared<RoutineState>();
  rec->engine = this;
  rec->handle.promise().record = rec.get();
  RoutineRecord* raw = rec.get();
  auto state = rec->state;
  routines_.push_back(std::move(rec));
  StepRoutine(raw);  // the first step runs inside the call
  return RoutineHandle(state);
}

std::shared_ptr<RoutineState> Engine::StartChild(RoutineRecord* parent, Routine child) {
  Component* host = parent->host.Get();
  if (!host) return nullptr;
  return StartRoutine(host, std::move(child)).State();
}

void Engine::StepRoutine(RoutineRecord* r) {
  r->wait = RoutineRecord::Wait::None;
  r->op.reset();
  r->other.reset();
  r->running = true;
  r->handle.resume();
  r->running = false;
  if (r->handle.done()) {
    if (auto ex = r->handle.promise().exception) {
      r->state->failed = true;
      std::string where = r->host ? r->host->Owner()->Path() : std::string("(destroyed host)");
      try {
        std::rethrow_exception(ex);
      } catch (const std::exception& e) {
        Log::Exception(std::string("routine on ") + where + " ended by an exception: " + e.what());
      } catch (...) {
        Log::Exception("routine on " + where + " ended by an unknown exception");
      }
    }
    FinishRoutine(r);
  } else if (r->stopRequested || !r->host) {
    FinishRoutine(r);
  }
}

void Engine::FinishRoutine(RoutineRecord* r) {
  if (r->finished) return;
  r->finished = true;
  r->state->done = true;
  r->op.reset();
  r->other.reset();
  if (r->handle) {
    auto h = r->handle;
    r->handle = {};
    h.destroy();  // locals of a suspended routine are destroyed here
  }
  reapNeeded_ = true;
}

void Engine::StopRoutines(Component* host) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineRecord* r = routines_[i].get();
    if (r->finished || r->hostRaw != host) continue;
    if (r->running) {
      r->stopRequested = true;  // it ends when its current step suspends
    } else {
      FinishRoutine(r);
    }
  }
}

void Engine::ReapRoutines() {
  if (!reapNeeded_) return;
  reapNeeded_ = false;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineRecord* r = routines_[i].get();
    if (!r->finished && !r->running && !r->host) FinishRoutine(r);
  }
  bool anyRunning =
      std::any_of(routines_.begin(), routines_.end(), [](auto& r) { return r->running; });
  if (!anyRunning) {
    std::erase_if(routines_, [](const std::unique_ptr<RoutineRecord>& r) { return r->finished; });
  }
  reapNeeded_ = false;
}

void Engine::WaitNextFrame(RoutineRecord* r) {
  r->wait = RoutineRecord::Wait::NextFrame;
  r->resumeFrame = frame_ + 1;
}

void Engine::WaitUntil(RoutineRecord* r, std::int64_t deltaMicros) {
  r->wait = RoutineRecord::Wait::Until;
  r->deadline = timeMicros_ + deltaMicros;
  r->resumeFrame = frame_ + 1;
}

void Engine::WaitOperation(RoutineRecord* r, std::shared_ptr<AsyncOperation> op) {
  r->wait = RoutineRecord::Wait::Operation;
  r->op = std::move(op);
  r->resumeFrame = frame_ + 1;
}

void Engine::WaitRoutine(RoutineRecord* r, std::shared_ptr<RoutineState> other) {
  r->wait = RoutineRecord::Wait::Routine;
  r->other = std::move(other);
  r->resumeFrame = frame_ + 1;
}

std::size_t Engine::RunningRoutineCount() const {
  std::size_t n = 0;
  for (auto& r : routines_) n += r->finished ? 0 : 1;
  return n;
}

void Engine::RunRoutines() {
  {
    const std::size_t count = services_.size();
    for (std::size_t i = 0; i < count && i < services_.size(); ++i) {
      if (!services_[i].late && services_[i].fn) services_[i].fn();
    }
  }
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineRecord* r = routines_[i].get();
    if (r->finished || r->running) continue;
    if (!r->host) {
      FinishRoutine(r);
      continue;
    }
    bool ready = false;
    switch (r->wait) {
      case RoutineRecord::Wait::None:
        ready = true;
        break;
      case RoutineRecord::Wait::NextFrame:
        ready = frame_ >= r->resumeFrame;
        break;
      case RoutineRecord::Wait::Until:
        ready = frame_ >= r->resumeFrame && timeMicros_ >= r->deadline;
        break;
      case RoutineRecord::Wait::Operation:
        ready = frame_ >= r->resumeFrame && (!r->op || r->op->IsDone());
        break;
      case RoutineRecord::Wait::Routine:
        ready = !r->other || r->other->done;
        break;
    }
    if (ready) StepRoutine(r);
  }
  ReapRoutines();
}

}  // namespace Platform
