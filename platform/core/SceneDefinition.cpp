#include "platform/core/SceneDefinition.h"

#include <fstream>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"

namespace Platform {
namespace {

using nlohmann::json;

// Builds one tree and resolves its references. Paths resolve against the tree's roots: for a
// scene the first segment names a root object; for a template "." is the template root.
class Builder : public LoadContext {
 public:
  Builder(const SceneDefinition& def, const ComponentRegistry& registry, bool isTemplate)
      : def_(def), registry_(registry), isTemplate_(isTemplate) {}

  std::unique_ptr<GameObject> Build(const json& node, GameObject* parent, const std::string& path) {
    if (!node.is_object()) Fail(path, "", "an object must be a JSON object");
    std::string name = "GameObject";
    if (auto it = node.find("name"); it != node.end()) {
      if (!it->is_string()) Fail(path, "name", "expected a string");
      name = it->get<std::string>();
    }
    std::string here = path.empty() ? name : path + "/" + name;
    auto obj = std::make_unique<GameObject>(name);
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& key = it.key();
      if (key == "name" || key == "components" || key == "children") continue;
      if (key == "active") {
        if (!it->is_boolean()) Fail(here, "active", "expected true or false");
        obj->SetActive(it->get<bool>());
      } else if (key == "rect") {
        LoadRect(*obj, *it, here);
      } else if (key == "comment") {
        continue;
      } else {
        Fail(here, key, "unknown object member (known: name, active, rect, components, children)");
      }
    }
    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) Fail(here, "components", "expected an array");
      for (const json& cj : *it) LoadComponent(*obj, cj, here);
    }
    GameObject* raw = obj.get();
    (void)parent;
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) Fail(here, "children", "expected an array");
      for (const json& child : *it) raw->AdoptChildDuringBuild(Build(child, raw, here));
    }
    return obj;
  }

  void SetRoots(std::vector<GameObject*> roots) { roots_ = std::move(roots); }

  void RunDeferred() {
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
      current_ = deferredWhere_[i];
      try {
        deferred_[i]();
      } catch (const DefinitionError& e) {
        throw DefinitionError(def_.FileName() + ": " + current_ + ": " + e.what());
      }
    }
  }

  GameObject* ResolveObject(const std::string& path) override {
    GameObject* found = nullptr;
    if (isTemplate_) {
      if (!roots_.empty()) found = roots_[0]->FindPath(path);
    } else {
      auto slash = path.find('/');
      std::string head = path.substr(0, slash);
      std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
      for (GameObject* r : roots_) {
        if (r->Name() == head) {
          found = rest.empty() ? r : r->FindPath(rest);
          break;
        }
      }
    }
    if (!found) throw DefinitionError("no object at path '" + path + "'");
    return found;
  }

  TemplateRef ResolveTemplate(const std::string& name) override {
    const json* node = def_.FindTemplate(name);
    if (!node) throw DefinitionError("no template named '" + name + "'");
    return TemplateRef{def_.shared_from_this(), node, name};
  }

  void Defer(std::function<void()> fn) override {
    deferred_.push_back(std::move(fn));
    deferredWhere_.push_back(current_);
  }

  std::string Expand(const std::string& text) override {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t start = text.find("${", i);
      if (start == std::string::npos) {
        out.append(text, i, std::string::npos);
        break;
      }
      std::size_t end = text.find('}', start + 2);
      if (end == std::string::npos) throw DefinitionError("unclosed ${ in '" + text + "'");
      out.append(text, i, start - i);
      std::string name = text.substr(start + 2, end - start - 2);
      auto value = Settings::Find(name);
      if (!value) throw DefinitionError("unknown setting '" + name + "'");
      out += *value;
      i = end + 1;
    }
    return out;
  }

 private:
  [[noreturn]] void Fail(const std::string& path, const std::string& field,
                         const std::string& what) {
    std::string msg = def_.FileName() + ": " + (path.empty() ? "(top)" : path);
    if (!field.empty()) msg += ": field '" + field + "'";
    throw DefinitionError(msg + ": " + what);
  }

  void LoadRect(GameObject& obj, const json& j, const std::string& here) {
    if (!j.is_object()) Fail(here, "rect", "expected an object");
    RectTransform& r = obj.Rect();
    for (auto it = j.begin(); it != j.end(); ++it) {
      Vec2* target = nullptr;
      const std::string& k = it.key();
      if (k == "anchorMin")
        target = &r.anchorMin;
      else if (k == "anchorMax")
        target = &r.anchorMax;
      else if (k == "pivot")
        target = &r.pivot;
      else if (k == "position")
        target = &r.anchoredPosition;
      else if (k == "size")
        target = &r.sizeDelta;
      else if (k == "scale")
        target = &r.localScale;
      if (k == "stretch") {
        if (!it->is_boolean()) Fail(here, "rect.stretch", "expected true or false");
        if (it->get<bool>()) {
          r.anchorMin = {0, 0};
          r.anchorMax = {1, 1};
          r.sizeDelta = {0, 0};
        }
        continue;
      }
      if (!target) {
        Fail(here, "rect." + k,
             "unknown (known: anchorMin, anchorMax, pivot, position, size, scale, stretch)");
      }
      const json& v = *it;
      if (k == "scale" && v.is_number()) {
        *target = {v.get<float>(), v.get<float>()};
        continue;
      }
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        Fail(here, "rect." + k, "expected [x, y]");
      }
      *target = {v[0].get<float>(), v[1].get<float>()};
    }
  }

  void LoadComponent(GameObject& obj, const json& cj, const std::string& here) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      Fail(here, "components", "each component needs a \"type\" string");
    }
    std::string type = cj["type"].get<std::string>();
    const ComponentRegistry::Entry* entry = registry_.Find(type);
    if (!entry) Fail(here, "components", "unknown component type '" + type + "'");
    std::unique_ptr<Component> comp = entry->create();
    Component* raw = comp.get();
    obj.AttachComponent(std::move(comp), type);
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type" || key == "comment") continue;
      if (key == "enabled") {
        if (!it->is_boolean()) Fail(here, type + ".enabled", "expected true or false");
        raw->SetEnabled(it->get<bool>());
        continue;
      }
      const FieldInfo* field = entry->FindField(key);
      if (!field) Fail(here, type + "." + key, "the component has no such field");
      current_ = here + ": field '" + type + "." + key + "'";
      try {
        field->load(*raw, *it, *this);
      } catch (const DefinitionError& e) {
        throw DefinitionError(def_.FileName() + ": " + current_ + ": " + e.what());
      }
    }
  }

  const SceneDefinition& def_;
  const ComponentRegistry& registry_;
  bool isTemplate_;
  std::vector<GameObject*> roots_;
  std::vector<std::function<void()>> deferred_;
  std::vector<std::string> deferredWhere_;
  std::string current_;
};

}  // namespace

std::shared_ptr<SceneDefinition> SceneDefinition::Parse(const std::string& text,
                                                        const std::string& fileName) {
  auto def = std::make_shared<SceneDefinition>();
  def->fileName_ = fileName;
  try {
    def->root_ = json::parse(text);
  } catch (const json::parse_error& e) {
    throw DefinitionError(fileName + ": not valid JSON: " + e.what());
  }
  if (!def->root_.is_object()) throw DefinitionError(fileName + ": the top must be an object");
  for (auto it = def->root_.begin(); it != def->root_.end(); ++it) {
    if (it.key() != "objects" && it.key() != "templates" && it.key() != "comment") {
      throw DefinitionError(fileName + ": unknown top-level member '" + it.key() +
                            "' (known: objects, templates)");
    }
  }
  if (def->root_.contains("objects") && !def->root_["objects"].is_array()) {
    throw DefinitionError(fileName + ": \"objects\" must be an array");
  }
  if (def->root_.contains("templates") && !def->root_["templates"].is_object()) {
    throw DefinitionError(fileName + ": \"templates\" must be an object of named objects");
  }
  return def;
}

std::shared_ptr<SceneDefinition> SceneDefinition::LoadFile(const std::string& path,
                                                           const std::string& displayName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw DefinitionError(displayName + ": cannot be read (is the screens directory '" +
                          path.substr(0, path.rfind('/')) + "' right? set --screens)");
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), displayName);
}

const nlohmann::json* SceneDefinition::FindTemplate(const std::string& name) const {
  auto t = root_.find("templates");
  if (t == root_.end()) return nullptr;
  auto it = t->find(name);
  return it == t->end() ? nullptr : &*it;
}

void SceneDefinition::BuildRoots(const ComponentRegistry& registry,
                                 std::vector<std::unique_ptr<GameObject>>& out,
                                 const std::string& /*sceneName*/) const {
  Builder b(*this, registry, false);
  std::vector<std::unique_ptr<GameObject>> built;
  if (auto it = root_.find("objects"); it != root_.end()) {
    for (const json& node : *it) built.push_back(b.Build(node, nullptr, ""));
  }
  std::vector<GameObject*> raw;
  for (auto& r : built) raw.push_back(r.get());
  b.SetRoots(raw);
  b.RunDeferred();
  // Templates are checked now too, so a bad one fails when its scene loads, not when first used.
  if (auto t = root_.find("templates"); t != root_.end()) {
    for (auto it = t->begin(); it != t->end(); ++it) BuildTemplate(registry, *it, it.key());
  }
  for (auto& r : built) out.push_back(std::move(r));
}

std::unique_ptr<GameObject> SceneDefinition::BuildTemplate(const ComponentRegistry& registry,
                                                           const nlohmann::json& node,
                                                           const std::string& templateName) const {
  Builder b(*this, registry, true);
  auto root = b.Build(node, nullptr, "templates/" + templateName);
  b.SetRoots({root.get()});
  b.RunDeferred();
  return root;
}

}  // namespace Platform
