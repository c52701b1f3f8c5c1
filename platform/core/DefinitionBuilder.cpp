#include "platform/core/DefinitionBuilder.h"

#include <algorithm>

#include "platform/core/PrefabInstancer.h"
#include "platform/core/SceneDefinition.h"
#include "platform/core/ScreenLibrary.h"
#include "platform/core/Settings.h"

namespace Platform {
namespace {

using nlohmann::json;

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out.empty() ? "none" : out;
}

}  // namespace

DefinitionBuilder::SourceGuard::SourceGuard(DefinitionBuilder& builder, Source source)
    : builder_(builder), saved_(builder.source_) {
  builder_.sources_.push_back(std::move(source));
  builder_.source_ = &builder_.sources_.back();
}

DefinitionBuilder::SourceGuard::~SourceGuard() {
  builder_.source_ = saved_;
}

DefinitionBuilder::DefinitionBuilder(const SceneDefinition& definition,
                                     const ComponentRegistry& registry, ScreenLibrary* library)
    : definition_(definition), registry_(registry), library_(library) {}

std::vector<std::unique_ptr<GameObject>> DefinitionBuilder::BuildScene(const json& objects) {
  auto scope = std::make_shared<Scope>();
  source_ = &sources_.emplace_back(Source{definition_.FileName(), "", scope});
  std::vector<std::unique_ptr<GameObject>> built;
  built.reserve(objects.size());
  for (const json& node : objects) built.push_back(BuildObject(node, ""));
  for (auto& r : built) scope->roots.push_back(r.get());
  RunDeferredSince(0);
  return built;
}

std::unique_ptr<GameObject> DefinitionBuilder::BuildTemplate(const json& node,
                                                             const std::string& name) {
  auto scope = std::make_shared<Scope>();
  scope->relative = true;
  source_ = &sources_.emplace_back(Source{definition_.FileName(), "", scope});
  auto root = BuildObject(node, "templates/" + name);
  RunDeferredSince(0);
  return root;
}

std::unique_ptr<GameObject> DefinitionBuilder::BuildObject(const json& node,
                                                           const std::string& parentPath,
                                                           const std::string* nameOverride) {
  if (!node.is_object()) Fail(parentPath, "", "an object must be a JSON object");
  if (node.contains("prefab")) return PrefabInstancer::Place(*this, node, parentPath, nameOverride);
  std::string name = "GameObject";
  if (auto it = node.find("name"); it != node.end()) {
    if (!it->is_string()) Fail(parentPath, "name", "expected a string");
    name = it->get<std::string>();
  }
  if (nameOverride) name = *nameOverride;
  const std::string here = parentPath.empty() ? name : parentPath + "/" + name;
  auto obj = std::make_unique<GameObject>(std::move(name));
  // The first object of a template or prefab is the root its paths are relative to.
  Scope& scope = *source_->scope;
  if (scope.relative && !scope.root) scope.root = obj.get();
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    if (key == "name" || key == "components" || key == "children" || key == "comment") continue;
    if (key == "active") {
      if (!it->is_boolean()) Fail(here, "active", "expected true or false");
      obj->SetActive(it->get<bool>());
    } else if (key == "rect") {
      LoadRect(*obj, *it, here, "rect");
    } else {
      Fail(here, key,
           "unknown object member (known: name, active, rect, components, children, prefab)");
    }
  }
  if (auto it = node.find("components"); it != node.end()) {
    if (!it->is_array()) Fail(here, "components", "expected an array");
    for (const json& cj : *it) LoadComponent(*obj, cj, here);
  }
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) Fail(here, "children", "expected an array");
    for (const json& child : *it) obj->AdoptChildDuringBuild(BuildObject(child, here));
  }
  return obj;
}

void DefinitionBuilder::LoadRect(GameObject& obj, const json& j, const std::string& here,
                                 const std::string& field) {
  if (!j.is_object()) Fail(here, field, "expected an object");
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
      if (!it->is_boolean()) Fail(here, field + ".stretch", "expected true or false");
      if (it->get<bool>()) {
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
      }
      continue;
    }
    if (!target) {
      Fail(here, field + "." + k,
           "unknown (known: anchorMin, anchorMax, pivot, position, size, scale, stretch)");
    }
    const json& v = *it;
    if (k == "scale" && v.is_number()) {
      *target = {v.get<float>(), v.get<float>()};
      continue;
    }
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      Fail(here, field + "." + k, "expected [x, y]");
    }
    *target = {v[0].get<float>(), v[1].get<float>()};
  }
}

void DefinitionBuilder::LoadComponent(GameObject& obj, const json& cj, const std::string& here) {
  auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
  if (typeIt == cj.end() || !typeIt->is_string()) {
    Fail(here, "components", "each component needs a \"type\" string");
  }
  const std::string& type = typeIt->get_ref<const std::string&>();
  const ComponentRegistry::Entry* entry = registry_.Find(type);
  if (!entry) Fail(here, "components", "unknown component type '" + type + "'");
  std::unique_ptr<Component> comp = entry->create();
  Component* raw = comp.get();
  obj.AttachComponent(std::move(comp), type);
  // The style first: fields written beside it override its values.
  if (auto style = cj.find("style"); style != cj.end()) ApplyStyle(obj, *raw, *entry, *style, here);
  for (auto it = cj.begin(); it != cj.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || key == "comment" || key == "style") continue;
    if (key == "enabled") {
      if (!it->is_boolean()) Fail(here, type + ".enabled", "expected true or false");
      raw->SetEnabled(it->get<bool>());
      continue;
    }
    const FieldInfo* field = entry->FindField(key);
    if (!field) Fail(here, type + "." + key, "the component has no such field");
    LoadField(obj, *raw, entry->name, *field, *it, here);
  }
}

void DefinitionBuilder::LoadField(GameObject& obj, Component& component, const std::string& type,
                                  const FieldInfo& field, const json& value,
                                  const std::string& here) {
  current_ = {source_, here, &type, &field, {}, {}, &obj};
  currentObject_ = &obj;
  if (field.resolve) {
    // Targets may be defined later in the file: resolved once all exist. The value is a node of
    // the definition being built, which outlives the deferred steps, so it is not copied.
    PushDeferred({Keep(current_), Weak<Component>(&component), &value, nullptr});
    return;
  }
  try {
    field.load(component, value, *this);
  } catch (const DefinitionError& e) {
    Rethrow(current_, e);
  }
}

void DefinitionBuilder::ApplyStyle(GameObject& obj, Component& component,
                                   const ComponentRegistry::Entry& entry, const json& value,
                                   const std::string& here) {
  const std::string label = entry.name + ".style";
  if (!value.is_string()) Fail(here, label, "expected the name of a style of the theme");
  const std::string name = value.get<std::string>();
  const Theme* theme = library_ ? library_->GetTheme() : nullptr;
  if (!theme) {
    Fail(here, label,
         "there is no theme (" +
             (library_ ? library_->ThemeFileName() : std::string("theme.json")) +
             " cannot be read)");
  }
  const Theme::Style* style = theme->FindStyle(name);
  if (!style) {
    Fail(here, label,
         "no style '" + name + "' in " + theme->FileName() + " (" + entry.name +
             " styles: " + Join(theme->StyleNames(entry.name)) + ")");
  }
  if (style->type != entry.name) {
    Fail(here, label, "style '" + name + "' is for " + style->type + ", not " + entry.name);
  }
  const std::string usedBy = " (used by " + source_->file + ": " + here + ")" + source_->note;
  for (auto it = style->fields.begin(); it != style->fields.end(); ++it) {
    const std::string where =
        theme->FileName() + ": styles." + name + ": field '" + entry.name + "." + it.key() + "'";
    const FieldInfo* field = entry.FindField(it.key());
    if (!field) throw DefinitionError(where + ": the component has no such field" + usedBy);
    if (field->refersToTree) {
      throw DefinitionError(where +
                            ": a style holds values only; write references, templates and "
                            "bindings beside the style" +
                            usedBy);
    }
    current_ = {source_, here, &entry.name, field, where, usedBy, &obj};
    currentObject_ = &obj;
    try {
      field->load(component, *it, *this);
    } catch (const DefinitionError& e) {
      throw DefinitionError(where + ": " + e.what() + usedBy);
    }
  }
}

void DefinitionBuilder::Fail(const std::string& path, const std::string& field,
                             const std::string& what) const {
  std::string msg = source_->file + ": " + (path.empty() ? "(top)" : path);
  if (!field.empty()) msg += ": field '" + field + "'";
  throw DefinitionError(msg + ": " + what + source_->note);
}

std::string DefinitionBuilder::Location::Prefix() const {
  if (!prefix.empty()) return std::string(prefix);
  if (!source || !type || !field) return std::string();
  std::string out = source->file;
  out.append(": ").append(here).append(": field '");
  out.append(*type).append(".").append(field->name).append("'");
  return out;
}

std::string_view DefinitionBuilder::Location::Note() const {
  if (!prefix.empty()) return note;
  return source ? std::string_view(source->note) : std::string_view();
}

void DefinitionBuilder::Rethrow(const Location& at, const DefinitionError& e) const {
  throw DefinitionError(at.Prefix() + ": " + e.what() + std::string(at.Note()));
}

std::string_view DefinitionBuilder::KeepText(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > textLeft_) {
    // Blocks grow from small (a template with a few references) to 16 KB (a long screen).
    const std::size_t block = std::min<std::size_t>(16 * 1024, std::size_t(256) << textBlocks_.size());
    const std::size_t size = std::max(block, text.size());
    textBlocks_.emplace_back(new char[size]);
    textFree_ = textBlocks_.back().get();
    textLeft_ = size;
  }
  char* kept = textFree_;
  std::copy(text.begin(), text.end(), kept);
  textFree_ += text.size();
  textLeft_ -= text.size();
  return {kept, text.size()};
}

DefinitionBuilder::Location DefinitionBuilder::Keep(const Location& at) {
  // Several steps of one object share one copy of its path.
  if (at.object != lastKept_.object || at.here != lastKept_.here) {
    lastKept_.object = at.object;
    lastKept_.here = KeepText(at.here);
  }
  Location kept = at;
  kept.here = lastKept_.here;
  kept.prefix = KeepText(at.prefix);
  kept.note = KeepText(at.note);
  return kept;
}

void DefinitionBuilder::RunDeferredSince(std::size_t mark) {
  // Deferred steps may defer more, which may move the list: each step takes what it needs from
  // its entry before it runs. Run until none are left.
  for (std::size_t i = mark; i < deferred_.size(); ++i) {
    const Location where = deferred_[i].where;
    current_ = where;
    currentObject_ = where.object;
    try {
      if (deferred_[i].fn) {
        std::function<void()> fn = std::move(deferred_[i].fn);
        fn();
      } else if (Component* component = deferred_[i].component.Get()) {
        where.field->resolve(*component, *deferred_[i].value, *this);
      }
    } catch (const DefinitionError& e) {
      Rethrow(where, e);
    }
  }
  deferred_.erase(deferred_.begin() + std::ptrdiff_t(mark), deferred_.end());
}

GameObject* DefinitionBuilder::ResolveObject(const std::string& path) {
  GameObject* found = nullptr;
  const Scope& scope = *current_.source->scope;
  if (scope.relative) {
    if (scope.root) found = scope.root->FindPath(path);
  } else {
    const std::string_view whole = path;
    const auto slash = whole.find('/');
    const std::string_view head = whole.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : whole.substr(slash + 1);
    for (GameObject* r : scope.roots) {
      if (r->Name() == head) {
        found = rest.empty() ? r : r->FindPath(rest);
        break;
      }
    }
  }
  if (!found) throw DefinitionError("no object at path '" + path + "'");
  return found;
}

TemplateRef DefinitionBuilder::ResolveTemplate(const std::string& name) {
  const json* node = definition_.FindTemplate(name);
  if (!node) throw DefinitionError("no template named '" + name + "'");
  return TemplateRef{definition_.shared_from_this(), node, name};
}

Color DefinitionBuilder::ResolveColor(const std::string& name) {
  const Theme* theme = library_ ? library_->GetTheme() : nullptr;
  if (!theme) {
    throw DefinitionError("'" + name +
                          "' is not a colour: write \"#rrggbb\", or define the name under "
                          "\"colors\" in the theme (there is no theme.json)");
  }
  if (auto c = theme->FindColor(name)) return *c;
  throw DefinitionError("unknown colour '" + name + "' (colours of " + theme->FileName() + ": " +
                        Join(theme->ColorNames()) + ")");
}

void DefinitionBuilder::Defer(std::function<void()> fn) {
  PushDeferred({Keep(current_), {}, nullptr, std::move(fn)});
}

void DefinitionBuilder::PushDeferred(Deferred step) {
  // A screen with references usually has many: skip the first few doublings of the list.
  if (deferred_.capacity() == 0) deferred_.reserve(32);
  deferred_.push_back(std::move(step));
}

std::string DefinitionBuilder::Expand(const std::string& text) {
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

std::vector<Connection>& DefinitionBuilder::BoundConnections(const void* signal) {
  return bound_[signal];
}

}  // namespace Platform
