/*
 * Owns the scenes and answers lookups over them. Requested scenes join the end of the list
 * unloaded, and the name and path lookups skip them until their loaded flag is set. The persistent
 * and orphan scenes are kept outside the list and count as loaded from construction.
 */
#include "platform/core/SceneSet.h"

#include <algorithm>

namespace Platform {

SceneSet::SceneSet() {
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  persistent_->persistent_ = true;
  persistent_->loaded_ = true;
  orphan_ = std::make_unique<Scene>("");
  orphan_->loaded_ = true;
}

Scene* SceneSet::AddRequested(std::string name) {
  auto scene = std::make_unique<Scene>(std::move(name));
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  return raw;
}

void SceneSet::Remove(Scene* scene) {
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; });
  if (it != scenes_.end()) scenes_.erase(it);
}

std::vector<Scene*> SceneSet::Scenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

std::vector<std::string> SceneSet::LoadedSceneNames() const {
  std::vector<std::string> out;
  for (auto& s : scenes_) {
    if (s->loaded_) out.push_back(s->name_);
  }
  return out;
}

Scene* SceneSet::FindScene(std::string_view name) const {
  for (auto& s : scenes_) {
    if (s->loaded_ && s->name_ == name) return s.get();
  }
  return nullptr;
}

Scene* SceneSet::LastLoaded(std::string_view name) const {
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    if ((*it)->loaded_ && (*it)->name_ == name) return it->get();
  }
  return nullptr;
}

// The earliest listed scene that is loaded, or the orphan scene, so there is always a result.
Scene& SceneSet::ActiveScene() const {
  for (auto& s : scenes_) {
    if (s->loaded_) return *s;
  }
  return *orphan_;
}

GameObject* SceneSet::FindObject(std::string_view path) const {
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return nullptr;
  std::string_view sceneName = path.substr(0, slash);
  std::string_view rest = path.substr(slash + 1);
  // "/Hud/Score" has an empty scene name and searches the persistent scene for "Hud/Score", not
  // the orphan scene, although that one is named "".
  if (sceneName.empty() || sceneName == "DontDestroyOnLoad") return persistent_->Find(rest);
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    if ((*it)->loaded_ && (*it)->name_ == sceneName) {
      // The newest scene of the name is tried first; a miss falls through to older ones.
      if (GameObject* o = (*it)->Find(rest)) return o;
    }
  }
  return nullptr;
}

}  // namespace Platform
