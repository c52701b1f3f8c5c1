#pragma once
// The engine's scenes: the listed ones in load order (requested ones too, not yet loaded), the
// persistent scene, and the scene of objects created while no scene is loaded. Lookups by name and
// path go through here. Scenes are owned here; a Scene* stays valid until the scene is removed.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace Platform {

class SceneSet {
 public:
  SceneSet();

  // Listed scenes in load order, loaded or requested.
  std::vector<std::unique_ptr<Scene>>& List() { return scenes_; }
  const std::vector<std::unique_ptr<Scene>>& List() const { return scenes_; }
  Scene& Persistent() const { return *persistent_; }
  // Where objects go while no scene is loaded.
  Scene& Orphans() const { return *orphan_; }

  // Lists a requested scene (not yet loaded) at the end.
  Scene* AddRequested(std::string name);
  void Remove(Scene* scene);

  std::vector<Scene*> Scenes() const;
  std::vector<std::string> LoadedSceneNames() const;
  Scene* FindScene(std::string_view name) const;
  // The most recently loaded scene of that name, or null.
  Scene* LastLoaded(std::string_view name) const;
  Scene& ActiveScene() const;
  GameObject* FindObject(std::string_view path) const;

  // Every live scene in draw order: orphans, loaded scenes in load order, the persistent one.
  template <class Fn>
  void ForEachLive(Fn&& fn) const {
    fn(*orphan_);
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
      if (scenes_[i]->IsLoaded()) fn(*scenes_[i]);
    }
    fn(*persistent_);
  }

 private:
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> orphan_;
};

}  // namespace Platform
