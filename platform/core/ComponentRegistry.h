#pragma once
// Maps the type names used in screen definitions to component classes, with the fields each class
// declares once (static void DeclareFields(FieldList<T>&)). Loading a definition creates the
// component by name and applies its fields through these declarations; a field's JSON that does
// not fit its C++ type fails with the file, object path and field named.
//
// Field types understood: std::string (with ${setting} expansion), bool, int, float, double,
// Color ("#rrggbb", "#rrggbbaa" or [r,g,b,a] in 0..1), Vec2 ([x,y]), Weak<GameObject> and
// Weak<C> for a component class C ({"ref":"Root/Child"}, a path inside the definition;
// "." is the root of a template), TemplateRef ({"template":"Name"}), and std::vector of any of
// these.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/Ref.h"

namespace Platform {

class GameObject;
class SceneDefinition;

// A bad screen definition: what is wrong and where ("screens/x.json: Root/Child: field 'f': ...").
class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A template of a screen definition: instantiate it with Engine::Instantiate.
struct TemplateRef {
  std::shared_ptr<const SceneDefinition> definition;
  const nlohmann::json* node = nullptr;
  std::string name;
  bool IsSet() const { return definition && node; }
};

// What a field loader may ask while a definition is being applied.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // An object by path inside the definition being built; throws DefinitionError if absent.
  virtual GameObject* ResolveObject(const std::string& path) = 0;
  virtual TemplateRef ResolveTemplate(const std::string& name) = 0;
  // Runs after the whole tree exists (references are resolved this way).
  virtual void Defer(std::function<void()> fn) = 0;
  // ${name} settings replaced by their values; throws for an unknown setting.
  virtual std::string Expand(const std::string& text) = 0;
};

namespace detail {

[[noreturn]] void FieldTypeError(const char* expected, const nlohmann::json& got);
Component* FindComponentOn(GameObject* object, const std::function<Component*(Component*)>& cast);
Color ParseColor(const nlohmann::json& j);

template <class M>
struct FieldCodec;

template <>
struct FieldCodec<std::string> {
  static void Load(std::string& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) FieldTypeError("a string", j);
    out = ctx.Expand(j.get<std::string>());
  }
};
template <>
struct FieldCodec<bool> {
  static void Load(bool& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_boolean()) FieldTypeError("true or false", j);
    out = j.get<bool>();
  }
};
template <>
struct FieldCodec<int> {
  static void Load(int& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number_integer()) FieldTypeError("an integer", j);
    auto v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) FieldTypeError("a 32-bit integer", j);
    out = int(v);
  }
};
template <>
struct FieldCodec<float> {
  static void Load(float& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number()) FieldTypeError("a number", j);
    out = j.get<float>();
  }
};
template <>
struct FieldCodec<double> {
  static void Load(double& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number()) FieldTypeError("a number", j);
    out = j.get<double>();
  }
};
template <>
struct FieldCodec<Color> {
  static void Load(Color& out, const nlohmann::json& j, LoadContext&) { out = ParseColor(j); }
};
template <>
struct FieldCodec<Vec2> {
  static void Load(Vec2& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
      FieldTypeError("[x, y]", j);
    }
    out = {j[0].get<float>(), j[1].get<float>()};
  }
};
template <>
struct FieldCodec<TemplateRef> {
  static void Load(TemplateRef& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("template") || !j["template"].is_string()) {
      FieldTypeError("{\"template\": \"Name\"}", j);
    }
    out = ctx.ResolveTemplate(j["template"].get<std::string>());
  }
};
template <class C>
struct FieldCodec<Weak<C>> {
  static void Load(Weak<C>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out.Reset();
      return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
      FieldTypeError("{\"ref\": \"Root/Child\"} or null", j);
    }
    GameObject* target = ctx.ResolveObject(j["ref"].get<std::string>());
    if constexpr (std::is_same_v<C, GameObject>) {
      out = Weak<GameObject>(target);
    } else {
      Component* c =
          FindComponentOn(target, [](Component* x) -> Component* { return dynamic_cast<C*>(x); });
      if (!c) {
        throw DefinitionError("the referenced object '" + j["ref"].get<std::string>() +
                              "' has no component of the field's type");
      }
      out = Weak<C>(dynamic_cast<C*>(c));
    }
  }
};
template <class E>
struct FieldCodec<std::vector<E>> {
  static void Load(std::vector<E>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) FieldTypeError("an array", j);
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<E>::Load(out[i], j[i], ctx);
  }
};

template <class M>
constexpr bool IsReference = false;
template <class C>
constexpr bool IsReference<Weak<C>> = true;
template <class E>
constexpr bool IsReference<std::vector<E>> = IsReference<E>;

template <class M>
constexpr bool IsReferenceList = false;
template <class E>
constexpr bool IsReferenceList<std::vector<E>> = true;

// The objects a reference field points at: the object itself, or a component's object; null for
// an empty or destroyed handle.
template <class C>
void AppendTargets(const Weak<C>& ref, std::vector<GameObject*>& out) {
  if constexpr (std::is_same_v<C, GameObject>) {
    out.push_back(ref.Get());
  } else {
    C* c = ref.Get();
    out.push_back(c ? c->Owner() : nullptr);
  }
}
template <class E>
void AppendTargets(const std::vector<E>& list, std::vector<GameObject*>& out) {
  for (const E& e : list) AppendTargets(e, out);
}

}  // namespace detail

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
  // Reference fields only (Weak<GameObject>, Weak<C>, vectors of them): reads the objects the
  // field points at now, in order, null where a handle is empty or dead. Tools (the automation
  // driver) address objects through it.
  std::function<std::vector<GameObject*>(const Component&)> targets = nullptr;
  bool isList = false;
};

template <class T>
class FieldList {
 public:
  template <class M>
  FieldList& Add(const char* name, M T::*member) {
    fields_.push_back({name, [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                         T& self = static_cast<T&>(c);
                         if constexpr (detail::IsReference<M>) {
                           // Targets may be defined later in the file: resolve once all exist.
                           nlohmann::json copy = j;
                           Weak<T> weakSelf(&self);
                           ctx.Defer([weakSelf, member, copy, &ctx]() {
                             if (T* s = weakSelf.Get()) {
                               detail::FieldCodec<M>::Load(s->*member, copy, ctx);
                             }
                           });
                         } else {
                           detail::FieldCodec<M>::Load(self.*member, j, ctx);
                         }
                       }});
    if constexpr (detail::IsReference<M>) {
      fields_.back().targets = [member](const Component& c) {
        std::vector<GameObject*> out;
        detail::AppendTargets(static_cast<const T&>(c).*member, out);
        return out;
      };
      fields_.back().isList = detail::IsReferenceList<M>;
    }
    return *this;
  }
  std::vector<FieldInfo>& Fields() { return fields_; }

 private:
  std::vector<FieldInfo> fields_;
};

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    // Whether a component is of this type (or derived from it), however it was attached.
    std::function<bool(const Component&)> isInstance;
    const FieldInfo* FindField(const std::string& field) const;
  };

  template <class T>
  void Register(const std::string& name) {
    Entry e;
    e.name = name;
    e.create = [] { return std::make_unique<T>(); };
    e.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    FieldList<T> list;
    T::DeclareFields(list);
    e.fields = std::move(list.Fields());
    entries_[name] = std::move(e);
  }
  // For a class without fields.
  template <class T>
  void RegisterPlain(const std::string& name) {
    Entry e;
    e.name = name;
    e.create = [] { return std::make_unique<T>(); };
    e.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    entries_[name] = std::move(e);
  }

  const Entry* Find(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Entry> entries_;
};

}  // namespace Platform
