#pragma once
// A parsed screen definition (screens/<name>.json). The format is documented in
// docs/screen-definitions.md: {"objects": [object...], "templates": {"Name": object}}, where an
// object is {"name", "active", "rect", "components": [{"type": ..., fields...}], "children"} or a
// prefab placement {"prefab": "Name", ...}. Building a tree from it creates objects and
// components, applies styles and fields, then resolves references; any error names the file,
// the object path and the field (DefinitionBuilder).
//
// A definition read from a file keeps the theme and prefabs of its directory (ScreenLibrary), so
// its templates can be instantiated later without reading files again.
//
// The text is read with simdjson: the objects are built straight from its document, which the
// definition keeps only until they are built; its templates are kept as nlohmann-json trees.
// Text simdjson turns down is read again by nlohmann-json, whose message an invalid file reports
// (and whose tree is built from when it accepts what simdjson did not).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"

namespace Platform {

class GameObject;
class Scene;
class ScreenLibrary;

class SceneDefinition : public std::enable_shared_from_this<SceneDefinition> {
 public:
  // Throws DefinitionError naming `fileName` for text that is not a definition. Without a
  // library the definition can use neither styles, theme colours nor prefabs.
  static std::shared_ptr<SceneDefinition> Parse(const std::string& text,
                                                const std::string& fileName,
                                                std::shared_ptr<ScreenLibrary> library = nullptr);
  // Reads `path`, and the theme of its directory (`displayName` is how messages name the file,
  // "screens/title.json"; the theme and prefabs are named beside it).
  static std::shared_ptr<SceneDefinition> LoadFile(const std::string& path,
                                                   const std::string& displayName);

  SceneDefinition();
  ~SceneDefinition();

  const std::string& FileName() const { return fileName_; }
  // Whether the objects were read from a simdjson document (else from an nlohmann-json tree).
  bool ReadFromDocument() const { return fromDocument_; }
  const nlohmann::json* FindTemplate(const std::string& name) const;

  // Builds the root objects into `out` (not yet awoken), once: the definition then drops their
  // JSON and keeps only its templates. Throws DefinitionError.
  void BuildRoots(const ComponentRegistry& registry, std::vector<std::unique_ptr<GameObject>>& out,
                  const std::string& sceneName);
  // Builds one detached tree from a template node (not yet awoken). Throws DefinitionError.
  std::unique_ptr<GameObject> BuildTemplate(const ComponentRegistry& registry,
                                            const nlohmann::json& node,
                                            const std::string& templateName) const;

 private:
  struct Document;
  // Throws DefinitionError for a top that is not {"objects": [...], "templates": {...}}.
  template <class Node>
  void CheckTop(const Node& root) const;

  std::string fileName_;
  nlohmann::json root_;  // {"templates": ...}, and "objects" when read by nlohmann-json
  std::unique_ptr<Document> document_;  // the objects, when read by simdjson, until built
  bool fromDocument_ = false;
  std::shared_ptr<ScreenLibrary> library_;
};

}  // namespace Platform
