#pragma once
// Builds object trees from a definition's JSON: objects, rectangles, components with their
// styles and fields, prefab placements (PrefabInstancer), then the references, resolved once the
// whole tree exists. Every error names the file the offending JSON was read from, the object's
// path and the field, and, inside a prefab, where the prefab was placed.
//
// How a path resolves depends on where it is written (its Scope): in a scene file the first
// segment names a root object; in a template or a prefab paths are relative to its root.
// Each deferred step keeps the scope and location of the JSON it came from.
//
// A scene's objects are read either from a JSON tree or from a parsed simdjson document (DocNode;
// the document must outlive the build); prefabs and templates always come as trees. Values a
// field loader is given from a document are converted to JSON and kept until the build ends.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/DefinitionNode.h"
#include "platform/core/GameObject.h"
#include "platform/core/SegmentedList.h"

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
    const Source* saved_;
  };

  DefinitionBuilder(const SceneDefinition& definition, const ComponentRegistry& registry,
                    ScreenLibrary* library);

  // The root objects of a scene, references resolved (not yet awoken).
  std::vector<std::unique_ptr<GameObject>> BuildScene(const nlohmann::json& objects);
  std::vector<std::unique_ptr<GameObject>> BuildScene(DocNode objects);
  // One detached tree from a template node, references resolved (not yet awoken).
  std::unique_ptr<GameObject> BuildTemplate(const nlohmann::json& node, const std::string& name);

  // --- for PrefabInstancer ---------------------------------------------------------------------
  // One object (or a prefab placement) below `parentPath`; `nameOverride` replaces its name.
  std::unique_ptr<GameObject> BuildObject(const nlohmann::json& node, const std::string& parentPath,
                                          const std::string* nameOverride = nullptr);
  void LoadRect(GameObject& obj, const nlohmann::json& j, const std::string& here,
                const std::string& field);
  void LoadComponent(GameObject& obj, const nlohmann::json& cj, const std::string& here);
  // Messages name the field as "<type>.<field>" ("Text.text"); `type` is the registry's name of
  // the component type (it must outlive the build: deferred steps name it).
  void LoadField(GameObject& obj, Component& component, const std::string& type,
                 const FieldInfo& field, const nlohmann::json& value, const std::string& here);
  void ApplyStyle(GameObject& obj, Component& component, const ComponentRegistry::Entry& entry,
                  const nlohmann::json& name, const std::string& here);
  [[noreturn]] void Fail(const std::string& path, const std::string& field,
                         const std::string& what) const;
  const Source& CurrentSource() const { return *source_; }
  ScreenLibrary* Library() const { return library_; }
  // The deferred steps queued so far; RunDeferredSince runs those queued after a mark (a prefab's
  // own references, resolved before the placement renames or adds anything) and drops them.
  std::size_t DeferredMark() const { return deferred_.Size(); }
  void RunDeferredSince(std::size_t mark);
  // Names of the prefabs being expanded, outermost first (for cycle detection).
  std::vector<std::string>& PrefabStack() { return prefabStack_; }

  // --- LoadContext ------------------------------------------------------------------------------
  GameObject* ResolveObject(std::string_view path) override;
  TemplateRef ResolveTemplate(const std::string& name) override;
  Color ResolveColor(const std::string& name) override;
  void Defer(std::function<void()> fn) override;
  std::string Expand(const std::string& text) override;
  GameObject* CurrentObject() override { return currentObject_; }
  const ComponentRegistry& Registry() override { return registry_; }
  std::vector<Connection>& BoundConnections(const void* signal) override;

 private:
  // Where a value was written. Cheap to copy: the message prefix ("file: path: field 'T.f'") is
  // composed only when a message needs it. The views point at the caller's strings while a field
  // loads; Keep() copies them into the builder's own storage when a step is deferred.
  struct Location {
    const Source* source = nullptr;
    std::string_view here;              // the object's path as written
    const std::string* type = nullptr;  // the component type's registry name
    const FieldInfo* field = nullptr;
    // A value of a theme style: the prefix and the note, composed in full (used when set).
    std::string_view prefix;
    std::string_view note;
    GameObject* object = nullptr;
    std::string Prefix() const;
    std::string_view Note() const;
  };
  // A step run once the whole tree exists: a function a field loader deferred (kept in
  // functions_), or a reference field's value, which is one of: a node of a JSON tree, the "ref"
  // string of a {"ref": path} read from a document (for fields with resolvePath), or any other
  // value read from a document (converted to JSON when the step runs).
  struct Deferred {
    enum class Kind : std::uint8_t { Function, TreeValue, DocumentPath, DocumentValue };
    Location where;
    Weak<Component> component;
    const nlohmann::json* value = nullptr;
    simdjson::dom::element element;
    Kind kind = Kind::Function;
    std::uint32_t function = 0;
  };

  template <class Node>
  std::vector<std::unique_ptr<GameObject>> BuildSceneOf(const Node& objects);
  template <class Node>
  std::unique_ptr<GameObject> BuildObjectOf(const Node& node, const std::string& parentPath,
                                            const std::string* nameOverride);
  template <class Node>
  void LoadRectOf(GameObject& obj, const Node& j, const std::string& here,
                  const std::string& field);
  template <class Node>
  void LoadComponentOf(GameObject& obj, const Node& cj, const std::string& here);
  template <class Node>
  void LoadFieldOf(GameObject& obj, Component& component, const std::string& type,
                   const FieldInfo& field, const Node& value, const std::string& here);
  template <class Node>
  void ApplyStyleOf(GameObject& obj, Component& component, const ComponentRegistry::Entry& entry,
                    const Node& name, const std::string& here);
  // Queues a reference field's value to be resolved once the tree exists.
  void DeferReference(Component& component, const TreeNode& value, const FieldInfo& field);
  void DeferReference(Component& component, const DocNode& value, const FieldInfo& field);

  // A new step at the end of the list, to be filled in.
  Deferred& NewDeferred();
  // The location with its texts copied into storage that lives as long as the builder.
  Location Keep(const Location& at);
  std::string_view KeepText(std::string_view text);
  [[noreturn]] void Rethrow(const Location& at, const DefinitionError& e) const;

  const SceneDefinition& definition_;
  const ComponentRegistry& registry_;
  ScreenLibrary* library_;
  // Every source read so far (a list: pointers to its elements stay valid); source_ is the one
  // being read.
  std::list<Source> sources_;
  const Source* source_ = nullptr;
  Location current_;
  GameObject* currentObject_ = nullptr;
  SegmentedList<Deferred> deferred_;
  std::vector<std::function<void()>> functions_;
  // Texts of deferred locations, in blocks that never move.
  std::vector<std::unique_ptr<char[]>> textBlocks_;
  char* textFree_ = nullptr;
  std::size_t textLeft_ = 0;
  Location lastKept_;  // the last location kept, reused while steps of one object are deferred
  std::vector<std::string> prefabStack_;
  std::map<const void*, std::vector<Connection>> bound_;
  // Values read from a document and handed to field loaders as JSON.
  JsonKeep kept_;
};

}  // namespace Platform
