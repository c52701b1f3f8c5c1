/*
 * Resolves "Root/Child" paths by choosing a root and passing it the rest.
 */
#include "platform/core/Scene.h"

namespace Platform {

Scene::~Scene() = default;

GameObject* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (auto& r : roots_) {
    if (r->Name() == head && !r->IsDestroying()) return rest.empty() ? r.get() : r->FindPath(rest);
  }
  // Reached only when every root of that name is being destroyed; the first one then answers.
  for (auto& r : roots_) {
    if (r->Name() == head) return rest.empty() ? r.get() : r->FindPath(rest);
  }
  return nullptr;
}

}  // namespace Platform
