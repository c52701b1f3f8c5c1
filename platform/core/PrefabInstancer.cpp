/*
 * Builds a copy of a prefab's tree and then applies the changes written at the placement. Place
 * validates the node, refuses cycles, builds the tree through the DefinitionBuilder under the
 * prefab's own source and scope, and resolves the prefab's references before anything is changed.
 * The placement's values follow in a fixed order: active, rect, components, set, children.
 * Override handles one entry of "set" and shares the append helpers with Place. Errors go through
 * the builder's Fail, and the code after such a call relies on it not returning.
 */
#include "platform/core/PrefabInstancer.h"

#include "platform/core/DefinitionBuilder.h"
#include "platform/core/ScreenLibrary.h"

namespace Platform {
namespace {

using nlohmann::json;

std::string Child(const std::string& parent, const std::string& name) {
  // An empty parent path gives the bare name, so paths never start with a slash.
  return parent.empty() ? name : parent + "/" + name;
}

// The path without empty and "." segments ("./Panel//Title" is "Panel/Title").
std::string Normalized(const std::string& path) {
  std::string out;
  std::size_t i = 0;
  // The bound includes path.size() so that an empty path or one ending in a slash passes through
  // as an empty last segment, which is dropped. "./Panel//Title" has 14 characters and yields ".",
  // "Panel", "" and "Title"; i then becomes 15 and the loop ends. A ".." segment gets no special
  // meaning and stays in the result.
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string seg = path.substr(i, slash - i);
    if (!seg.empty() && seg != ".") out += (out.empty() ? "" : "/") + seg;
    i = slash + 1;
  }
  return out;
}

void AppendComponents(DefinitionBuilder& b, GameObject& obj, const json& list,
                      const std::string& here, const std::string& field) {
  if (!list.is_array()) b.Fail(here, field, "expected an array");
  for (const json& cj : list) b.LoadComponent(obj, cj, here);
}

void AppendChildren(DefinitionBuilder& b, GameObject& obj, const json& list,
                    const std::string& here, const std::string& field) {
  if (!list.is_array()) b.Fail(here, field, "expected an array");
  for (const json& child : list) obj.AdoptChildDuringBuild(b.BuildObject(child, here));
}

// One "set" entry: the changes to one object of the copy.
void Override(DefinitionBuilder& b, GameObject& target, const json& changes,
              const std::string& targetPath, const std::string& setField) {
  if (!changes.is_object()) {
    b.Fail(targetPath, setField, "expected an object of changes {\"Type.field\": value, ...}");
  }
  // Added components and children first, so that fields of added components can be set too.
  if (auto it = changes.find("components"); it != changes.end()) {
    AppendComponents(b, target, *it, targetPath, "components");
  }
  if (auto it = changes.find("children"); it != changes.end()) {
    AppendChildren(b, target, *it, targetPath, "children");
  }
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    const std::string& key = it.key();
    // The first two were applied above, before this loop; a comment has no effect.
    if (key == "components" || key == "children" || key == "comment") continue;
    if (key == "name") {
      if (!it->is_string()) b.Fail(targetPath, key, "expected a string");
      target.SetName(it->get<std::string>());
      continue;
    }
    if (key == "active") {
      if (!it->is_boolean()) b.Fail(targetPath, key, "expected true or false");
      target.SetActive(it->get<bool>());
      continue;
    }
    if (key == "rect") {
      b.LoadRect(target, *it, targetPath, "rect");
      continue;
    }
    // The key is split at its first dot: "Text.text" has it at 4 and gives type "Text" and field
    // "text". "Text", ".text" and "Text." are refused because one side would be missing.
    auto dot = key.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
      b.Fail(targetPath, key,
             "unknown change (known: \"Type.field\", name, active, rect, components, "
             "children)");
    }
    const std::string type = key.substr(0, dot);
    const std::string field = key.substr(dot + 1);
    const ComponentRegistry::Entry* entry = b.Registry().Find(type);
    if (!entry) b.Fail(targetPath, key, "unknown component type '" + type + "'");
    Component* component = detail::FindComponentOn(&target, entry->cast);
    if (!component) b.Fail(targetPath, key, "the object has no " + type + " component");
    // "style" and "enabled" are taken before the field lookup, so a declared field with either
    // name can't be reached through "set".
    if (field == "style") {
      b.ApplyStyle(target, *component, *entry, *it, targetPath);
    } else if (field == "enabled") {
      if (!it->is_boolean()) b.Fail(targetPath, key, "expected true or false");
      component->SetEnabled(it->get<bool>());
    } else {
      const FieldInfo* info = entry->FindField(field);
      if (!info) b.Fail(targetPath, key, "the component has no such field");
      b.LoadField(target, *component, entry->name, *info, *it, targetPath);
    }
  }
}

}  // namespace

// The node must be an object that has a "prefab" member, because operator[] on a const json does
// not check for a missing key. A nameOverride wins over the node's "name", which is then not even
// checked for its type.
std::unique_ptr<GameObject> PrefabInstancer::Place(DefinitionBuilder& b, const json& node,
                                                   const std::string& parentPath,
                                                   const std::string* nameOverride) {
  const std::string* name = nameOverride;
  std::string ownName;
  if (auto it = node.find("name"); it != node.end() && !name) {
    if (!it->is_string()) b.Fail(parentPath, "name", "expected a string");
    ownName = it->get<std::string>();
    name = &ownName;
  }
  const json& prefab = node["prefab"];
  if (!prefab.is_string())
    b.Fail(Child(parentPath, name ? *name : "?"), "prefab",
           "expected the name of a prefab (screens/prefabs/<name>.json)");
  const std::string prefabName = prefab.get<std::string>();
  // Provisional path for error messages: without a given name the root's real name is unknown
  // until the tree is built, so the prefab's name stands in.
  std::string here = Child(parentPath, name ? *name : prefabName);
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& k = it.key();
    if (k != "prefab" && k != "name" && k != "active" && k != "rect" && k != "set" &&
        k != "components" && k != "children" && k != "comment") {
      b.Fail(here, k,
             "unknown member of a prefab placement (known: prefab, name, active, rect, set, "
             "components, children)");
    }
  }
  // The stack holds the prefabs being built at this moment, outermost first. If A places B and B
  // places A, it is [A, B] and the message reads "A -> B -> A". Placing one prefab twice side by
  // side is no cycle, since its name is popped after each copy.
  std::vector<std::string>& stack = b.PrefabStack();
  for (const std::string& open : stack) {
    if (open == prefabName) {
      std::string chain;
      for (const std::string& s : stack) chain += s + " -> ";
      b.Fail(here, "prefab", "prefab cycle: " + chain + prefabName);
    }
  }
  ScreenLibrary* library = b.Library();
  if (!library) {
    b.Fail(here, "prefab",
           "prefabs are read from the screens directory, and this definition has none");
  }
  const json* tree = nullptr;
  try {
    tree = &library->Prefab(prefabName);
  } catch (const DefinitionError& e) {
    b.Fail(here, "prefab", e.what());
  }

  // Taken before the guard below switches the current source, so the error suffix names the
  // placing file.
  const std::string outerFile = b.CurrentSource().file;
  std::unique_ptr<GameObject> root;
  stack.push_back(prefabName);
  // References deferred before this mark belong to the files around the prefab and stay pending;
  // RunDeferredSince handles those added while the copy is built.
  const std::size_t mark = b.DeferredMark();
  {
    auto scope = std::make_shared<DefinitionBuilder::Scope>();
    scope->relative = true;
    DefinitionBuilder::SourceGuard guard(
        b,
        {library->PrefabFileName(prefabName),
         " (in prefab '" + prefabName + "' placed as " + here + " by " + outerFile + ")", scope});
    root = b.BuildObject(*tree, parentPath, name);
    // The prefab's own references point inside it: resolve them while its objects still have
    // the names the prefab gave them.
    b.RunDeferredSince(mark);
  }
  stack.pop_back();
  // The root may carry the prefab's own name: a "PrimaryButton" whose root is called "Button",
  // placed under "Root" without a name, changes from "Root/PrimaryButton" to "Root/Button".
  here = Child(parentPath, root->Name());

  // The copy is the root of the placing template or prefab when it comes first.
  const DefinitionBuilder::Source& placing = b.CurrentSource();
  if (placing.scope->relative && !placing.scope->root) placing.scope->root = root.get();

  if (auto it = node.find("active"); it != node.end()) {
    if (!it->is_boolean()) b.Fail(here, "active", "expected true or false");
    root->SetActive(it->get<bool>());
  }
  if (auto it = node.find("rect"); it != node.end()) {
    b.LoadRect(*root, *it, here, "rect");
  }
  // Added before "set" is applied, so an entry for "." can set fields of these components.
  if (auto it = node.find("components"); it != node.end()) {
    AppendComponents(b, *root, *it, here, "components");
  }
  if (auto it = node.find("set"); it != node.end()) {
    if (!it->is_object()) b.Fail(here, "set", "expected an object {\"Path/In/Prefab\": {...}}");
    // Every path names an object of the copy as the prefab built it, before any renaming.
    struct Change {
      GameObject* target;
      std::string path;
      const json* changes;
      std::string field;
    };
    // Targets are collected in a first pass and changed in a second. With a single pass, renaming
    // "Panel" would break a later "Panel/Title", and a path could match a child that another entry
    // had just appended.
    std::vector<Change> changes;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
      std::string path = Normalized(entry.key());
      // "." normalizes to an empty path, which stands for the root.
      GameObject* target = path.empty() ? root.get() : root->FindPath(path);
      if (!target) {
        b.Fail(here, "set." + entry.key(),
               "no object '" + entry.key() + "' in prefab '" + prefabName + "'");
      }
      changes.push_back(
          {target, path.empty() ? here : here + "/" + path, &*entry, "set." + entry.key()});
    }
    for (const Change& c : changes) Override(b, *c.target, *c.changes, c.path, c.field);
  }
  // Appended last, so the paths in "set" can't reach the placement's own children.
  if (auto it = node.find("children"); it != node.end()) {
    AppendChildren(b, *root, *it, here, "children");
  }
  return root;
}

}  // namespace Platform
