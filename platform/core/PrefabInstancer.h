#pragma once
// Places prefabs: an object node {"prefab": "Name", ...} in a definition (or in a template, or
// in another prefab) becomes a copy of screens/prefabs/Name.json, changed by the placement:
//
//   {"prefab": "PrimaryButton", "name": "GuestButton", "rect": {...},
//    "set": {"Label": {"Text.text": "ゲストではじめる"}, ".": {"Button.interactable": false}},
//    "components": [...], "children": [...]}
//
// "name" and "active" replace the prefab root's own, and the members written in "rect" replace
// those of the root's rect (a button placed with only a position keeps its size); "set" changes
// objects of the copy by path from its root ("." is the root; paths name the objects as the prefab
// has them, before renaming): "Type.field" values (and "Type.style", "Type.enabled"), "name",
// "active", "rect", and "components" / "children" appended; "components" and "children" of the
// placement are appended to the root. Paths written inside the prefab are relative to its root;
// the placing file's own values (overrides included) resolve as everywhere else in that file, so
// they may point into the copy. A prefab may place other prefabs; a cycle fails the load.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace Platform {

class DefinitionBuilder;
class GameObject;

class PrefabInstancer {
 public:
  // Builds the copy placed by `node` below `parentPath`. Throws DefinitionError naming the file,
  // object path and field: a missing prefab, an override of an unknown object or field, a cycle.
  static std::unique_ptr<GameObject> Place(DefinitionBuilder& builder, const nlohmann::json& node,
                                           const std::string& parentPath,
                                           const std::string* nameOverride);
};

}  // namespace Platform
