#pragma once
// How automation commands name an object: by "path", "ref" or "label" (docs/automation.md).
//   path   "scene/Parent/Child"; a segment "Name[2]" is the third child of that name (items made
//          from one template share a name); "DontDestroyOnLoad/..." is the persistent scene.
//   ref    "Type.field", "Type.field[2]" or "Type": the object a reference field of the first
//          live component of a registered type points at (the order of Engine::FindComponents),
//          or that component's own object. Fields are read through the registry's declarations.
//   label  the topmost active button whose own text or a text widget below it shows exactly this
//          text, markup removed; when inspecting (get, until) also a text widget not on a button.
//          Topmost is what a tap would reach first: later scenes and later siblings, children
//          over their parents.
// A lookup is good until the end of the current frame only, like any raw object pointer.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Platform {

class Engine;
class GameObject;

class ObjectLocator {
 public:
  enum class Use { Act, Inspect };
  struct Result {
    GameObject* object = nullptr;
    std::string address;  // how the command named it, for messages: a path, "ref X", "label 'X'"
    std::string error;    // why nothing was found (empty when found)
    bool byPath = false;
  };

  explicit ObjectLocator(Engine& engine) : engine_(engine) {}

  // Reads whichever of "path", "ref", "label" the command has. Throws std::invalid_argument when
  // it has none of them (or one that is not a string).
  Result Find(const nlohmann::json& command, Use use) const;
  GameObject* FindPath(std::string_view path) const;
  Result FindRef(const std::string& ref) const;
  Result FindLabel(const std::string& text, Use use) const;

 private:
  Engine& engine_;
};

}  // namespace Platform
