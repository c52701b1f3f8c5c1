/*
 * Turns the nodes of a scene or template definition into objects with rects, components and field
 * values. One set of member templates reads both parsed JSON (TreeNode) and a document (DocNode).
 * Plain fields load at once; references are queued as deferred steps and run when the tree stands,
 * because a target may be built after the field that names it. source_ is the file and scope being
 * read now, while current_ is the location of the field being loaded and is put back for each
 * deferred step. Field loading calls back into this builder to resolve objects, templates and
 * colours.
 */
#include "platform/core/DefinitionBuilder.h"

#include <algorithm>
#include <optional>

#include "platform/core/PrefabInstancer.h"
#include "platform/core/SceneDefinition.h"
#include "platform/core/ScreenLibrary.h"
#include "platform/core/Settings.h"

namespace Platform {
namespace {

using nlohmann::json;

// Lists names for error messages; an empty list reads "none", so the message still makes sense.
std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out.empty() ? "none" : out;
}

}  // namespace

// Locations hold plain pointers to entries of sources_, so an entry must keep its address while
// others are added.
DefinitionBuilder::SourceGuard::SourceGuard(DefinitionBuilder& builder, Source source)
    : builder_(builder), saved_(builder.source_) {
  builder_.sources_.push_back(std::move(source));
  builder_.source_ = &builder_.sources_.back();
}

DefinitionBuilder::SourceGuard::~SourceGuard() {
  // Only the pointer goes back. The entry stays in sources_, because steps deferred under this
  // guard still point at it and run later.
  builder_.source_ = saved_;
}

// The library may be null: values that need no theme still load, but a style or a named colour
// then fails with the message that there is no theme.
DefinitionBuilder::DefinitionBuilder(const SceneDefinition& definition,
                                     const ComponentRegistry& registry, ScreenLibrary* library)
    : definition_(definition), registry_(registry), library_(library) {}

std::vector<std::unique_ptr<GameObject>> DefinitionBuilder::BuildScene(const json& objects) {
  return BuildSceneOf(TreeNode(objects));
}

std::vector<std::unique_ptr<GameObject>> DefinitionBuilder::BuildScene(DocNode objects) {
  return BuildSceneOf(objects);
}

template <class Node>
std::vector<std::unique_ptr<GameObject>> DefinitionBuilder::BuildSceneOf(const Node& objects) {
  auto scope = std::make_shared<Scope>();
  source_ = &sources_.emplace_back(Source{definition_.FileName(), "", scope});
  std::vector<std::unique_ptr<GameObject>> built;
  built.reserve(objects.Size());
  objects.ForEachElement(
      [&](const Node& node) { built.push_back(BuildObjectOf(node, "", nullptr)); });
  // The roots are entered in the scope before the deferred steps run, so a reference in the first
  // root can reach an object under the last one.
  for (auto& r : built) scope->roots.push_back(r.get());
  RunDeferredSince(0);
  return built;
}

// The scope is relative: reference paths start below the template's root, which BuildObjectOf
// enters in the scope. The "templates/" prefix serves the paths in error messages, not the lookup.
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
  return BuildObjectOf(TreeNode(node), parentPath, nameOverride);
}

void DefinitionBuilder::LoadRect(GameObject& obj, const json& j, const std::string& here,
                                 const std::string& field) {
  LoadRectOf(obj, TreeNode(j), here, field);
}

void DefinitionBuilder::LoadComponent(GameObject& obj, const json& cj, const std::string& here) {
  LoadComponentOf(obj, TreeNode(cj), here);
}

void DefinitionBuilder::LoadField(GameObject& obj, Component& component, const std::string& type,
                                  const FieldInfo& field, const json& value,
                                  const std::string& here) {
  LoadFieldOf(obj, component, type, field, TreeNode(value), here);
}

void DefinitionBuilder::ApplyStyle(GameObject& obj, Component& component,
                                   const ComponentRegistry::Entry& entry, const json& value,
                                   const std::string& here) {
  ApplyStyleOf(obj, component, entry, TreeNode(value), here);
}

template <class Node>
std::unique_ptr<GameObject> DefinitionBuilder::BuildObjectOf(const Node& node,
                                                             const std::string& parentPath,
                                                             const std::string* nameOverride) {
  if (!node.IsObject()) Fail(parentPath, "", "an object must be a JSON object");
  // A prefab node is handed over whole, so the member checks below do not apply to it.
  if (node.Find("prefab")) {
    return PrefabInstancer::Place(*this, node.Json(kept_), parentPath, nameOverride);
  }
  std::string name = "GameObject";
  std::optional<Node> components;
  std::optional<Node> children;
  // A first pass only collects, since members may come in any order: the name is needed for the
  // path in every later error, and components and children must wait until the object exists.
  node.ForEachMember([&](std::string_view key, const Node& value) {
    if (key == "name") {
      if (!value.IsString()) Fail(parentPath, "name", "expected a string");
      name = value.String();
    } else if (key == "components") {
      components = value;
    } else if (key == "children") {
      children = value;
    }
  });
  if (nameOverride) name = *nameOverride;
  // Made before the name is moved into the object on the next line. Under the parent
  // "Canvas/Panel" the name "Buy" gives "Canvas/Panel/Buy"; a root's path is just its name.
  const std::string here = parentPath.empty() ? name : parentPath + "/" + name;
  auto obj = std::make_unique<GameObject>(std::move(name));
  // The first object of a template or prefab is the root its paths are relative to.
  Scope& scope = *source_->scope;
  // Set before the children are built, so a child finds the root taken and cannot replace it.
  if (scope.relative && !scope.root) scope.root = obj.get();
  node.ForEachMember([&](std::string_view key, const Node& value) {
    if (key == "name" || key == "components" || key == "children" || key == "comment") return;
    if (key == "active") {
      if (!value.IsBool()) Fail(here, "active", "expected true or false");
      obj->SetActive(value.Bool());
    } else if (key == "rect") {
      LoadRectOf(*obj, value, here, "rect");
    } else {
      // A misspelt member stops the build here instead of being ignored; "comment" is the one
      // free-text key let through.
      Fail(here, std::string(key),
           "unknown object member (known: name, active, rect, components, children, prefab)");
    }
  });
  if (components) {
    if (!components->IsArray()) Fail(here, "components", "expected an array");
    components->ForEachElement([&](const Node& cj) { LoadComponentOf(*obj, cj, here); });
  }
  if (children) {
    if (!children->IsArray()) Fail(here, "children", "expected an array");
    children->ForEachElement([&](const Node& child) {
      obj->AdoptChildDuringBuild(BuildObjectOf(child, here, nullptr));
    });
  }
  return obj;
}

template <class Node>
void DefinitionBuilder::LoadRectOf(GameObject& obj, const Node& j, const std::string& here,
                                   const std::string& field) {
  if (!j.IsObject()) Fail(here, field, "expected an object");
  RectTransform& r = obj.MutableRect();
  // Members apply in the order the node yields them. A true "stretch" therefore overwrites anchors
  // and size visited before it and is itself overwritten by those visited after it; a false one
  // changes nothing.
  j.ForEachMember([&](std::string_view k, const Node& v) {
    Vec2* target = nullptr;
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
      if (!v.IsBool()) Fail(here, field + ".stretch", "expected true or false");
      if (v.Bool()) {
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
      }
      return;
    }
    if (!target) {
      Fail(here, field + "." + std::string(k),
           "unknown (known: anchorMin, anchorMax, pivot, position, size, scale, stretch)");
    }
    // A single number scales both axes: 1.5 becomes {1.5, 1.5}. The other members need the pair
    // form.
    if (k == "scale" && v.IsNumber()) {
      *target = {v.Float(), v.Float()};
      return;
    }
    // The size is tested before the elements are read, so At(1) is not asked of a shorter array.
    if (!v.IsArray() || v.Size() != 2 || !v.At(0).IsNumber() || !v.At(1).IsNumber()) {
      Fail(here, field + "." + std::string(k), "expected [x, y]");
    }
    *target = {v.At(0).Float(), v.At(1).Float()};
  });
}

template <class Node>
void DefinitionBuilder::LoadComponentOf(GameObject& obj, const Node& cj, const std::string& here) {
  std::optional<Node> typeNode = cj.IsObject() ? cj.Find("type") : std::nullopt;
  if (!typeNode || !typeNode->IsString()) {
    Fail(here, "components", "each component needs a \"type\" string");
  }
  const std::string_view type = typeNode->String();
  const ComponentRegistry::Entry* entry = registry_.Find(type);
  if (!entry) Fail(here, "components", "unknown component type '" + std::string(type) + "'");
  std::unique_ptr<Component> comp = entry->create();
  // The raw pointer stays usable after the move below, since the object then owns the component.
  Component* raw = comp.get();
  obj.AttachComponent(std::move(comp), entry->name);
  // The style first: fields written beside it override its values.
  if (auto style = cj.Find("style")) ApplyStyleOf(obj, *raw, *entry, *style, here);
  cj.ForEachMember([&](std::string_view key, const Node& value) {
    if (key == "type" || key == "comment" || key == "style") return;
    if (key == "enabled") {
      if (!value.IsBool()) Fail(here, entry->name + ".enabled", "expected true or false");
      raw->SetEnabled(value.Bool());
      return;
    }
    const FieldInfo* field = entry->FindField(key);
    if (!field) Fail(here, entry->name + "." + std::string(key), "the component has no such field");
    LoadFieldOf(obj, *raw, entry->name, *field, value, here);
  });
}

template <class Node>
void DefinitionBuilder::LoadFieldOf(GameObject& obj, Component& component, const std::string& type,
                                    const FieldInfo& field, const Node& value,
                                    const std::string& here) {
  // The location points at type and field, and deferred steps keep those pointers, so both must
  // outlive the steps; LoadComponentOf passes the registry's own name and field for this reason.
  // The path is only viewed here, and Keep copies it when a step is queued.
  current_ = {source_, here, &type, &field, {}, {}, &obj};
  currentObject_ = &obj;
  if (field.resolve) {
    // Targets may be defined later in the file: resolved once all exist.
    DeferReference(component, value, field);
    return;
  }
  try {
    // A codec's error tells what is wrong with the value but not where; the catch adds file,
    // object path and field.
    field.load(component, value.Json(kept_), *this);
  } catch (const DefinitionError& e) {
    Rethrow(current_, e);
  }
}

void DefinitionBuilder::DeferReference(Component& component, const TreeNode& value,
                                       const FieldInfo&) {
  // The value is a node of the tree being built, which outlives the deferred steps: not copied.
  Deferred& step = NewDeferred();
  step.where = Keep(current_);
  step.component = Weak<Component>(&component);
  step.kind = Deferred::Kind::TreeValue;
  step.value = &value.Tree();
}

void DefinitionBuilder::DeferReference(Component& component, const DocNode& value,
                                       const FieldInfo& field) {
  // The document outlives the build. The usual {"ref": path} keeps only its path; any other value
  // is made JSON when its step runs.
  Deferred& step = NewDeferred();
  step.where = Keep(current_);
  step.component = Weak<Component>(&component);
  step.kind = Deferred::Kind::DocumentValue;
  step.element = value.Element();
  // The short form needs a field with resolvePath, which single handles have and lists do not, and
  // an object with no member besides "ref". Anything else goes through resolve with its full
  // value.
  if (field.resolvePath && value.IsObject() && value.Size() == 1) {
    if (auto ref = value.Find("ref"); ref && ref->IsString()) {
      step.kind = Deferred::Kind::DocumentPath;
      // The element is now the path string itself, no longer the object around it; the
      // DocumentPath case in RunDeferredSince relies on that.
      step.element = ref->Element();
    }
  }
}

// Loads a theme style's values into the component as if they were written beside it. The style
// must be made for exactly this component type. Errors name the theme file and the style's field
// first, then the place that used the style, since the mistake may lie in either file.
template <class Node>
void DefinitionBuilder::ApplyStyleOf(GameObject& obj, Component& component,
                                     const ComponentRegistry::Entry& entry, const Node& value,
                                     const std::string& here) {
  const std::string label = entry.name + ".style";
  if (!value.IsString()) Fail(here, label, "expected the name of a style of the theme");
  const std::string name(value.String());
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
    // Such a field needs a tree to resolve against, and a theme has none, so it is refused before
    // anything is loaded or deferred.
    if (field->refersToTree) {
      throw DefinitionError(where +
                            ": a style holds values only; write references, templates and "
                            "bindings beside the style" +
                            usedBy);
    }
    // Passing a ready prefix and note makes Location report the theme instead of the screen file.
    // Both are views of local strings, valid for the load below; a step deferred meanwhile gets
    // its own copies through Keep.
    current_ = {source_, here, &entry.name, field, where, usedBy, &obj};
    currentObject_ = &obj;
    try {
      field->load(component, *it, *this);
    } catch (const DefinitionError& e) {
      throw DefinitionError(where + ": " + e.what() + usedBy);
    }
  }
}

// Always throws, and callers depend on it: they use the value just checked without another test.
// For file "shop.json", path "Panel/Buy" and field "active" the text starts "shop.json: Panel/Buy:
// field 'active': ", and the source's note ends it.
void DefinitionBuilder::Fail(const std::string& path, const std::string& field,
                             const std::string& what) const {
  std::string msg = source_->file + ": " + (path.empty() ? "(top)" : path);
  if (!field.empty()) msg += ": field '" + field + "'";
  throw DefinitionError(msg + ": " + what + source_->note);
}

// A ready prefix, as a style sets it, wins. Otherwise the text is put together only now, so fields
// that load without error cost no string building.
std::string DefinitionBuilder::Location::Prefix() const {
  if (!prefix.empty()) return std::string(prefix);
  if (!source || !type || !field) return std::string();
  std::string out = source->file;
  out.append(": ").append(here).append(": field '");
  out.append(*type).append(".").append(field->name).append("'");
  return out;
}

std::string_view DefinitionBuilder::Location::Note() const {
  // Prefix and note belong together: with a prefix set, the location's own note counts, even when
  // it is empty.
  if (!prefix.empty()) return note;
  return source ? std::string_view(source->note) : std::string_view();
}

void DefinitionBuilder::Rethrow(const Location& at, const DefinitionError& e) const {
  throw DefinitionError(at.Prefix() + ": " + e.what() + std::string(at.Note()));
}

// Copies text into blocks owned by the builder and returns a view of the copy, which stays valid
// as more is added because a full block is left in place and a new one started. The copy has no
// terminating zero.
std::string_view DefinitionBuilder::KeepText(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > textLeft_) {
    // Blocks grow from small (a template with a few references) to 16 KB (a long screen).
    const std::size_t block =
        std::min<std::size_t>(16 * 1024, std::size_t(256) << textBlocks_.size());
    // A text larger than the block size gets a block of its own length: the first block would be
    // 256 bytes, but a first text of 300 makes it 300 and leaves nothing free. What remained of
    // the previous block goes unused.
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

// Makes a location fit to outlive the call that set it, by replacing its views of short-lived
// strings with kept copies. The pointers in it are copied as they are.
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

// Runs the steps queued from mark on and then removes them; earlier steps stay queued. The size is
// read again on every turn, so steps added by a running step are run in the same loop.
void DefinitionBuilder::RunDeferredSince(std::size_t mark) {
  // Deferred steps may defer more: run until none are left. Steps never move, but a function is
  // moved out of its list before it runs, since what it defers may grow that list.
  std::size_t firstFunction = functions_.size();
  for (std::size_t i = mark; i < deferred_.Size(); ++i) {
    const Deferred& step = deferred_[i];
    const Location& where = step.where;
    // Brings back the location of the moment of queuing. ResolveObject takes its scope from
    // current_, so a reference is looked up in the file it was written in, whatever source_ is by
    // now.
    current_ = where;
    currentObject_ = where.object;
    try {
      if (step.kind == Deferred::Kind::Function) {
        // Finds the lowest function index used by these steps. With functions 0 to 2 queued and
        // only 2 belonging to steps after mark, the list is cut back to two at the end, even if
        // running 2 added a third.
        firstFunction = std::min<std::size_t>(firstFunction, step.function);
        std::function<void()> fn = std::move(functions_[step.function]);
        fn();
      } else if (Component* component = step.component.Get()) {
        // Reached only while the component lives; if it was destroyed in the meantime, its step is
        // passed over without an error.
        switch (step.kind) {
          case Deferred::Kind::TreeValue:
            where.field->resolve(*component, *step.value, *this);
            break;
          // DeferReference has already checked that this element is a string, so its value is
          // taken without another check.
          case Deferred::Kind::DocumentPath:
            where.field->resolvePath(*component, step.element.get_string().value_unsafe(), *this);
            break;
          // The JSON made from the document is a temporary that ends with this call, so resolve
          // must not keep a pointer to it.
          default:
            where.field->resolve(*component, ToJson(step.element), *this);
            break;
        }
      }
    } catch (const DefinitionError& e) {
      Rethrow(where, e);
    }
  }
  deferred_.Truncate(mark);
  if (firstFunction < functions_.size()) functions_.resize(firstFunction);
}

// In a relative scope the path starts below the root. Otherwise its first segment names a scene
// root: "Canvas/Panel/Buy" splits into "Canvas" and "Panel/Buy", and "Canvas" alone is the root
// itself. The first root of that name decides; a later one of the same name is not tried.
GameObject* DefinitionBuilder::ResolveObject(std::string_view path) {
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
  if (!found) throw DefinitionError("no object at path '" + std::string(path) + "'");
  return found;
}

// Only looks the template up, without building it. The node belongs to the definition, so a shared
// pointer to the definition goes along with it; the definition must therefore be owned by a
// shared_ptr.
TemplateRef DefinitionBuilder::ResolveTemplate(const std::string& name) {
  const json* node = definition_.FindTemplate(name);
  if (!node) throw DefinitionError("no template named '" + name + "'");
  return TemplateRef{definition_.shared_from_this(), node, name};
}

// Covers colours given by name. Having no library counts the same as having no theme.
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
  Deferred& step = NewDeferred();
  step.where = Keep(current_);
  step.kind = Deferred::Kind::Function;
  // Read before the push, so it is the index the new function will get. The step stores an index
  // because functions_ may move its elements when it grows.
  step.function = std::uint32_t(functions_.size());
  functions_.push_back(std::move(fn));
}

DefinitionBuilder::Deferred& DefinitionBuilder::NewDeferred() {
  return deferred_.EmplaceBack();
}

// Replaces each ${name} by that setting's value. In "a${x}b" the marker starts at 1 and closes at
// 4, so "a" is copied, "x" is looked up and reading goes on at 5. An inserted value is not
// expanded again, and a "$" without a brace stays as it is.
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

// The signal's address serves only as a key and is not read through; the first request for a
// signal creates its empty list.
std::vector<Connection>& DefinitionBuilder::BoundConnections(const void* signal) {
  return bound_[signal];
}

}  // namespace Platform
