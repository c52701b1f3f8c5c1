#pragma once
// A loaded screen: the root objects created from screens/<name>.json, in definition order.
// The persistent scene (objects marked persistent) has the name "" and is not listed among loaded
// scenes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace Platform {

class SceneDefinition;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();

  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }
  bool IsPersistent() const { return persistent_; }
  std::size_t RootCount() const { return roots_.size(); }
  GameObject* Root(std::size_t i) const { return roots_[i].get(); }
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  // "Root/Child" path inside this scene.
  GameObject* Find(std::string_view path) const;
  // The definition the scene was loaded from (templates live there), or null.
  const std::shared_ptr<const SceneDefinition>& Definition() const { return definition_; }

 private:
  friend class Engine;
  friend class DestructionQueue;
  friend class SceneSet;
  friend class GameObject;

  std::string name_;
  bool loaded_ = false;
  bool persistent_ = false;
  std::shared_ptr<const SceneDefinition> definition_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace Platform
