/*
 * Keeps a tree of screen objects consistent while it is built, renamed, re-parented and switched
 * on or off, and answers name and geometry queries on it. SetActive and SetParent share one order:
 * change the flag or links, bump the structure version, push the active flag down the tree, then
 * tell the engine if an awake object's effective state flipped. Name lookups may use a lazily
 * built index, which ChildrenChanged drops. Rectangles and transforms are not cached: each query
 * recurses up to the root and resolves downwards from the canvas.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/Scene.h"

namespace Platform {

namespace {
// Serves as the parent rectangle of objects that have no parent, so root rectangles resolve
// against it.
constexpr Platform::Rect kCanvas{0, 0, 750, 1334};
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
  MarkDead();
  // Children and components die with us; mark them dead before their memory goes, so handles
  // held elsewhere read "destroyed" even if a destructor looks at them.
  for (auto& c : components_) c->MarkDead();
}

void GameObject::RefreshActiveInHierarchy() {
  CountTreeSteps(1);
  bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // An unchanged flag ends the walk: descendants depend on the tree above only through this flag,
  // so theirs cannot change either.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (auto& c : components_) {
    c->ownerActive_ = now;
    c->RefreshUpdates();
  }
  for (auto& c : children_) c->RefreshActiveInHierarchy();
}

void GameObject::AdoptChildDuringBuild(std::unique_ptr<GameObject> child) {
  // The link must come first, because the refresh on the next line reads the parent's flag through
  // it.
  child->parent_ = this;
  child->RefreshActiveInHierarchy();
  children_.push_back(std::move(child));
  ChildrenChanged();
  TouchStructure();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = ActiveInHierarchy();
  activeSelf_ = active;
  TouchStructure();
  RefreshActiveInHierarchy();
  bool now = ActiveInHierarchy();
  // Compares the effective state, not the object's own flag: switching on a child of an inactive
  // parent leaves both values false, so the engine is not called.
  if (was == now || !awakeDone_) return;
  Engine* engine = Engine::Current();
  if (!engine) return;
  if (now) {
    engine->ActivateComponents(this);
  } else {
    engine->DeactivateComponents(this);
  }
}

// Only the root of a tree holds scene_, hence the climb; the result is null for a tree that
// belongs to no scene.
Scene* GameObject::GetScene() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

void GameObject::SetName(std::string name) {
  name_ = std::move(name);
  if (parent_) parent_->ChildrenChanged();
}

// Resetting the lookup count makes the next lookup on a wide object scan again; only a second one
// without a change between them pays for a rebuild.
void GameObject::ChildrenChanged() const {
  nameIndexValid_ = false;
  lookupsSinceChange_ = 0;
  nameIndex_.clear();
}

namespace {

// The child name index's hash: names are short, so they are read a word at a time and mixed
// inline (murmur3's finaliser), cheaper than the library's byte-wise hash.
std::uint64_t NameHash(std::string_view name) {
  // The length is mixed into the seed because the zero-padded tail alone could not tell a name
  // from the same name followed by zero bytes.
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ name.size();
  const char* p = name.data();
  std::size_t n = name.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  // Packs the last 0 to 7 bytes, first byte lowest: "ab" gives 0x6261.
  std::uint64_t tail = 0;
  for (std::size_t i = 0; i < n; ++i)
    tail |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  h ^= tail;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// Two passes, so that a live child wins over an earlier one of the same name that is being
// destroyed; the second pass accepts the latter as a fallback.
GameObject* GameObject::FindChildByScan(std::string_view name) const {
  for (auto& c : children_) {
    ++nameCompares_;
    if (c->name_ == name && !c->destroying_) return c.get();
  }
  for (auto& c : children_) {
    ++nameCompares_;
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
  // Few children, or the first lookup since they changed (children that change between single
  // lookups would otherwise rebuild the index every time): a scan is as quick.
  constexpr std::size_t kIndexFrom = 16;
  if (children_.size() < kIndexFrom) return FindChildByScan(name);
  if (!nameIndexValid_) {
    if (lookupsSinceChange_ < 1) {
      ++lookupsSinceChange_;
      return FindChildByScan(name);
    }
    // A power of two at least twice the child count: 20 children get 64 slots. That lets a mask
    // replace the modulo and guarantees empty slots, without which the probe loops might never
    // end.
    std::size_t slots = 32;
    while (slots < 2 * children_.size()) slots *= 2;
    nameIndex_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const std::uint64_t hash = NameHash(children_[i]->name_);
      std::size_t at = std::size_t(hash) & mask;
      while (nameIndex_[at] != 0) at = (at + 1) & mask;
      // The shift keeps the low 32 bits of the hash, the same half the lookup compares. Adding 1
      // keeps the first child's slot from looking empty.
      nameIndex_[at] = (hash << 32) | (std::uint64_t(i) + 1);
    }
    nameIndexValid_ = true;
  }
  // Children of one name lie on one probe run, which ends at an empty slot; the lowest index
  // among them is the first child of that name.
  const std::uint64_t hash = NameHash(name);
  const std::size_t mask = nameIndex_.size() - 1;
  // The child count stands for "none found", as it is larger than every valid index.
  std::size_t firstAlive = children_.size();
  std::size_t first = children_.size();
  for (std::size_t at = std::size_t(hash) & mask; nameIndex_[at] != 0; at = (at + 1) & mask) {
    const std::uint64_t slot = nameIndex_[at];
    // Other names can share the probe run; comparing the stored hash bits skips nearly all of them
    // without touching their strings.
    if ((slot >> 32) != (hash & 0xffffffffu)) continue;
    const std::size_t i = std::size_t(slot & 0xffffffffu) - 1;
    ++nameCompares_;
    if (children_[i]->name_ != name) continue;
    first = std::min(first, i);
    if (!children_[i]->destroying_) firstAlive = std::min(firstAlive, i);
  }
  if (firstAlive < children_.size()) return children_[firstAlive].get();
  return first < children_.size() ? children_[first].get() : nullptr;
}

GameObject* GameObject::FindPath(std::string_view path) const {
  const GameObject* o = this;
  // Empty and "." segments are skipped, so "A//B" and "/A/B" both mean "A/B" below this object,
  // and an empty path returns the object itself. A missing name makes o null and ends the loop.
  while (!path.empty() && o) {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (head.empty() || head == ".") continue;
    o = o->FindChild(head);
  }
  return const_cast<GameObject*>(o);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  bool was = ActiveInHierarchy();
  std::unique_ptr<GameObject> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
    // Takes ownership before the erase, which would otherwise leave nothing but a destroyed object
    // behind.
    self = std::move(*it);
    sib.erase(it);
    parent_->ChildrenChanged();
  } else if (scene_) {
    auto& roots = scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == this; });
    if (it != roots.end()) {
      self = std::move(*it);
      roots.erase(it);
    }
  }
  if (!self) return;
  // Must run before parent_ is overwritten: the climb still goes through the old parent and finds
  // the scene whose root list may receive the object.
  Scene* scene = GetScene();
  parent_ = parent;
  if (parent) {
    // A child reaches its scene through its root, so only roots keep the pointer.
    scene_ = nullptr;
    parent->children_.push_back(std::move(self));
    parent->ChildrenChanged();
  } else {
    scene_ = scene;
    if (scene) scene->roots_.push_back(std::move(self));
  }
  TouchStructure();
  RefreshActiveInHierarchy();
  bool now = ActiveInHierarchy();
  Engine* engine = Engine::Current();
  if (engine && awakeDone_ && was != now) {
    if (now) {
      engine->ActivateComponents(this);
    } else {
      engine->DeactivateComponents(this);
    }
  }
}

std::string GameObject::Path() const {
  std::string path = name_;
  const GameObject* o = this;
  while (o->parent_) {
    o = o->parent_;
    path = o->name_ + "/" + path;
  }
  Scene* s = o->scene_;
  std::string sceneName =
      s ? (s->IsPersistent() ? std::string("DontDestroyOnLoad") : s->Name()) : std::string();
  return sceneName + "/" + path;
}

// Returns 0 both for the first sibling and for an object found in no list, such as one without
// parent and scene.
std::size_t GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return i;
  }
  return 0;
}

Transform2D GameObject::LocalToWorld() const {
  if (!parent_) {
    Platform::Rect r = rect_.LocalRectIn(kCanvas);
    // The pivot point in canvas coordinates. Scaling must leave it in place, so the origin is q -
    // q * scale: with q.x 100 and scale 2 the origin is -100, and x 150 maps to 200, twice as far
    // from the pivot.
    Vec2 q{r.x + r.w * rect_.pivot.x, r.y + r.h * rect_.pivot.y};
    return {q - q * rect_.localScale, rect_.localScale};
  }
  Transform2D tp = parent_->LocalToWorld();
  Platform::Rect r = rect_.LocalRectIn(parent_->LocalRect());
  Vec2 q{r.x + r.w * rect_.pivot.x, r.y + r.h * rect_.pivot.y};
  Vec2 s = rect_.localScale;
  // The same pivot rule one level down: q goes through the parent's transform, and the origin is
  // chosen so that this object's own transform maps q to that same point. Scales multiply along
  // the chain.
  return {tp.Apply(q) - (q * s) * tp.scale, tp.scale * s};
}

Platform::Rect GameObject::LocalRect() const {
  if (!parent_) return rect_.LocalRectIn(kCanvas);
  return rect_.LocalRectIn(parent_->LocalRect());
}

Platform::Rect GameObject::WorldRect() const {
  return LocalToWorld().Apply(LocalRect());
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, std::string typeName) {
  Component* raw = component.get();
  raw->owner_ = this;
  // A component joins with the owner's current state; later changes arrive through
  // RefreshActiveInHierarchy.
  raw->ownerActive_ = activeInHierarchy_;
  raw->RefreshUpdates();
  if (!typeName.empty()) raw->typeName_ = std::move(typeName);
  // Set here and not cleared when the component goes, so it may stay true without an active lifter
  // but is never false with one attached here.
  if (dynamic_cast<LayerLifter*>(raw)) mayLift_ = true;
  components_.push_back(std::move(component));
  TouchStructure();
  // Told only once the object is awake, and after the component is in the list.
  if (awakeDone_ && !destroying_) {
    if (Engine* engine = Engine::Current()) engine->OnComponentAttached(raw);
  }
  return raw;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_) {
    if (!c->destroying_ && c->typeName_ == typeName) return c.get();
  }
  return nullptr;
}

}  // namespace Platform
