#pragma once
// Builds object trees from a definition's JSON: objects, rectangles, components with their
// styles and fields, prefab placements (PrefabInstancer), then the references, resolved once the
// whole tree exists. Every error names the file the offending JSON was read from, the object's
// path and the field, and, inside a prefab, where the prefab was placed.
//
// How a path resolves depends on where it is written (its Scope): in a scene file the first
// segment names a root object; in a template or a prefab paths are relative to its root.
// Each deferred step keeps the scope and location of the JSON it came from.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"

namespace Platform {

class SceneDefinition;
class ScreenLibrary;

class DefinitionBuilder : public LoadContext {
 public:
  struct Scope {
    bool relative = false;
    GameObject* root = nullptr;      // relative scopes: the template or prefab root
    std::vector<GameObject*> roots;  // scene scope: the root objects, found by name
  };
  // Where the JSON being read comes from.
  struct Source {
    std::string file;  // as messages name it: "screens/title.json"
    std::string note;  // appended to messages: where a prefab was placed
    std::shared_ptr<Scope> scope;
  };
  // Restores the previous source when it goes out of scope.
  class SourceGuard {
   public:
    SourceGuard(DefinitionBuilder& builder, Source source);
    ~SourceGuard();
    SourceGuard(const SourceGuard&) = delete;
    SourceGuard& operator=(const SourceGuard&) = delete;

   private:
    DefinitionBuilder& builder_;
    Source saved_;
  };

  DefinitionBuilder(const SceneDefinition& definition, const ComponentRegistry& registry,
                    ScreenLibrary* library);

  // The root objects of a scene, references resolved (not yet awoken).
  std::vector<std::unique_ptr<GameObject>> BuildScene(const nlohmann::json& objects);
  // One detached tree from a template node, references resolved (not yet awoken).
  std::unique_ptr<GameObject> BuildTemplate(const nlohmann::json& node, const std::string& name);

  // --- for PrefabInstancer ---------------------------------------------------------------------
  // One object (or a prefab placement) below `parentPath`; `nameOverride` replaces its name.
  std::unique_ptr<GameObject> BuildObject(const nlohmann::json& node, const std::string& parentPath,
                                          const std::string* nameOverride = nullptr);
  void LoadRect(GameObject& obj, const nlohmann::json& j, const std::string& here,
                const std::string& field);
  void LoadComponent(GameObject& obj, const nlohmann::json& cj, const std::string& here);
  // `label` is how the field is named in messages ("Text.text").
  void LoadField(GameObject& obj, Component& component, const FieldInfo& field,
                 const nlohmann::json& value, const std::string& here, const std::string& label);
  void ApplyStyle(GameObject& obj, Component& component, const ComponentRegistry::Entry& entry,
                  const nlohmann::json& name, const std::string& here);
  [[noreturn]] void Fail(const std::string& path, const std::string& field,
                         const std::string& what) const;
  const Source& CurrentSource() const { return source_; }
  ScreenLibrary* Library() const { return library_; }
  // The deferred steps queued so far; RunDeferredSince runs those queued after a mark (a prefab's
  // own references, resolved before the placement renames or adds anything) and drops them.
  std::size_t DeferredMark() const { return deferred_.size(); }
  void RunDeferredSince(std::size_t mark);
  // Names of the prefabs being expanded, outermost first (for cycle detection).
  std::vector<std::string>& PrefabStack() { return prefabStack_; }

  // --- LoadContext ------------------------------------------------------------------------------
  GameObject* ResolveObject(const std::string& path) override;
  TemplateRef ResolveTemplate(const std::string& name) override;
  Color ResolveColor(const std::string& name) override;
  void Defer(std::function<void()> fn) override;
  std::string Expand(const std::string& text) override;
  GameObject* CurrentObject() override { return currentObject_; }
  const ComponentRegistry& Registry() override { return registry_; }
  std::vector<Connection>& BoundConnections(const void* signal) override;

 private:
  struct Location {
    std::string prefix;  // "file: path: field 'T.f'"
    std::string note;
    std::shared_ptr<Scope> scope;
    GameObject* object = nullptr;
  };
  struct Deferred {
    std::function<void()> fn;
    Location where;
  };

  const SceneDefinition& definition_;
  const ComponentRegistry& registry_;
  ScreenLibrary* library_;
  Source source_;
  Location current_;
  GameObject* currentObject_ = nullptr;
  std::vector<Deferred> deferred_;
  std::vector<std::string> prefabStack_;
  std::map<const void*, std::vector<Connection>> bound_;
};

}  // namespace Platform
