#pragma once
// A screen object: a name, an active flag, a rectangle, components and children. Objects are owned
// by their parent, root objects by their scene. Keep Weak<GameObject> across frames; raw pointers
// are valid only until the end of the current frame's destruction phase.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/RectTransform.h"
#include "platform/core/Ref.h"

namespace Platform {

class Scene;
class Engine;

// Maps an object's local (unscaled) coordinates to canvas coordinates.
struct Transform2D {
  Vec2 origin{0, 0};
  Vec2 scale{1, 1};
  Vec2 Apply(Vec2 p) const { return origin + p * scale; }
  Rect Apply(const Rect& r) const {
    Vec2 o = Apply(Vec2{r.x, r.y});
    return {o.x, o.y, r.w * scale.x, r.h * scale.y};
  }
};

class GameObject : public Lifetime {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);

  bool ActiveSelf() const { return activeSelf_; }
  // Active itself and every ancestor active. Kept on each object and updated when it or an
  // ancestor changes, so asking costs nothing however deep the tree.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  GameObject* Parent() const { return parent_; }
  Scene* GetScene() const;
  std::size_t ChildCount() const { return children_.size(); }
  GameObject* Child(std::size_t i) const { return children_[i].get(); }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  // Direct child with that name (the first one not being destroyed, else the first), or nullptr.
  // Objects with many children answer from a hashed name index, so resolving every reference of a
  // wide screen costs time in proportion to the references, not to references times siblings.
  GameObject* FindChild(std::string_view name) const;
  // Descendant by a "A/B/C" path of names relative to this object, or nullptr.
  GameObject* FindPath(std::string_view path) const;
  // Moves this object under `parent` (nullptr: to the root of its scene), at the end.
  void SetParent(GameObject* parent);
  // "scene/Root/Child".
  std::string Path() const;
  std::size_t SiblingIndex() const;

  const RectTransform& Rect() const { return rect_; }
  // The rectangle, to change it. Every call counts as a change of one of the parent's children
  // (ChildRectWrites), so read through Rect().
  RectTransform& MutableRect() {
    if (parent_) ++parent_->childRectWrites_;
    return rect_;
  }
  // Calls of MutableRect on this object's children so far: while it and the structure version
  // (StructureVersion) stay put, the children stand where a layout last put them.
  std::uint64_t ChildRectWrites() const { return childRectWrites_; }
  // This object's rectangle in canvas coordinates, and the transform of its local space.
  Platform::Rect WorldRect() const;
  Transform2D LocalToWorld() const;
  // The unscaled rectangle in this object's own local coordinates.
  Platform::Rect LocalRect() const;

  bool IsDestroying() const { return destroying_; }
  // Whether the components of this object have been brought to life (false while a definition
  // is still being built, or for a detached template copy).
  bool IsAwake() const { return awakeDone_; }
  // Appends a child while a tree is being built, before anything is awake.
  void AdoptChildDuringBuild(std::unique_ptr<GameObject> child);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c), "");
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> component, std::string typeName);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
      if (T* t = ch->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }
  std::size_t ComponentCount() const { return components_.size(); }
  // Some component of the object is a LayerLifter (enabled or not, destroyed or not): only then
  // can its subtree be lifted above the others, so a walk need not look for one otherwise.
  bool MayLift() const { return mayLift_; }
  Component* ComponentAt(std::size_t i) const { return components_[i].get(); }
  Component* GetComponentByTypeName(std::string_view typeName) const;

  // Changes whenever any object tree changes in a way that decides which components a frame phase
  // visits: objects or components added or removed, an object moved, activated or deactivated, or
  // marked for destruction. The engine keeps its per-phase component list while this stays put.
  static std::uint64_t StructureVersion() { return structureVersion_; }
  // Steps taken through object trees by the engine's walks and by active-flag updates, counted
  // since the process started: lets a test check that a frame's cost follows the tree's size.
  static std::uint64_t TreeSteps() { return treeSteps_; }
  static void CountTreeSteps(std::uint64_t n) { treeSteps_ += n; }
  // Child names compared by FindChild (scanning the children, or comparing a name whose hash
  // matched in the name index), counted since the process started: lets a test check that
  // resolving a screen's references costs time in proportion to the references, not to
  // references times siblings.
  static std::uint64_t NameCompares() { return nameCompares_; }
  static void TouchStructure() { ++structureVersion_; }

 private:
  friend class Engine;
  friend class DestructionQueue;
  friend class Scene;

  // Recomputes the active-in-hierarchy flag from the parent's, and below while it changes.
  void RefreshActiveInHierarchy();
  // Call whenever children_ changes or a child is renamed: drops the name index.
  void ChildrenChanged() const;
  GameObject* FindChildByScan(std::string_view name) const;

  static inline std::uint64_t structureVersion_ = 1;
  static inline std::uint64_t treeSteps_ = 0;
  static inline std::uint64_t nameCompares_ = 0;

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool awakeDone_ = false;  // components of this object had their chance to Awake
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  RectTransform rect_;
  std::vector<std::unique_ptr<Component>> components_;
  bool mayLift_ = false;
  std::uint64_t childRectWrites_ = 0;
  std::vector<std::unique_ptr<GameObject>> children_;
  // Open-addressing hash table of the children by name, valid while nameIndexValid_: each slot
  // holds (32 bits of the name's hash << 32) | (child index + 1), 0 when empty; at most half the
  // slots are used. It is built from the names as they are, hence the drop on every rename.
  mutable std::vector<std::uint64_t> nameIndex_;
  mutable bool nameIndexValid_ = false;
  mutable std::uint8_t lookupsSinceChange_ = 0;
};

}  // namespace Platform
