#pragma once
// Maps the type names used in screen definitions to component classes, with the fields each class
// declares once (static void DeclareFields(FieldList<T>&)). Loading a definition creates the
// component by name and applies its fields through these declarations; a field's JSON that does
// not fit its C++ type fails with the file, object path and field named. The field types
// understood are listed in FieldCodec.h. Classes also declare here the methods that event
// bindings may call (FieldList::Method; see MethodBinding.h).
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/DefinitionError.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/LoadContext.h"
#include "platform/core/MethodBinding.h"
#include "platform/core/TemplateRef.h"

namespace Platform {

class GameObject;
class SceneDefinition;

namespace detail {

template <class M>
constexpr bool IsReferenceList = false;
template <class E>
constexpr bool IsReferenceList<std::vector<E>> = true;

// Fields that hold handles of objects or components (not bindings, not templates).
template <class M>
constexpr bool IsObjectReference = false;
template <class C>
constexpr bool IsObjectReference<Weak<C>> = true;
template <class E>
constexpr bool IsObjectReference<std::vector<E>> = IsObjectReference<E>;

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
  // Resolved against the tree once it exists (references, templates, bindings): a theme style,
  // which has no tree of its own, cannot hold such a field.
  bool refersToTree = false;
  // Reference fields only (Weak<GameObject>, Weak<C>, vectors of them): reads the objects the
  // field points at now, in order, null where a handle is empty or dead. Tools (the automation
  // driver) address objects through it.
  std::function<std::vector<GameObject*>(const Component&)> targets = nullptr;
  bool isList = false;
  // Fields resolved once the whole tree exists (references, bindings): applies the value then.
  // `load` defers this by itself; a builder that keeps its own list of deferred fields calls
  // `resolve` directly instead, which saves a deferred function per reference.
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> resolve = nullptr;
  // Fields holding one handle (Weak<GameObject>, Weak<C>): `resolve` for the value
  // {"ref": path}, given only its path, so a builder need not make the JSON of every reference.
  std::function<void(Component&, std::string_view, LoadContext&)> resolvePath = nullptr;
};

template <class T>
class FieldList {
 public:
  template <class M>
  FieldList& Add(const char* name, M T::*member) {
    fields_.push_back({name,
                       [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                         T& self = static_cast<T&>(c);
                         if constexpr (detail::IsReference<M>) {
                           // Targets may be defined later in the file: resolve once all exist.
                           // The value is a node of the definition being built, which outlives
                           // the build's deferred steps, so it is not copied.
                           const nlohmann::json* value = &j;
                           Weak<T> weakSelf(&self);
                           ctx.Defer([weakSelf, member, value, &ctx]() {
                             if (T* s = weakSelf.Get()) {
                               detail::FieldCodec<M>::Load(s->*member, *value, ctx);
                             }
                           });
                         } else {
                           detail::FieldCodec<M>::Load(self.*member, j, ctx);
                         }
                       },
                       detail::IsReference<M> || std::is_same_v<M, TemplateRef>});
    if constexpr (detail::IsReference<M>) {
      fields_.back().resolve = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
        detail::FieldCodec<M>::Load(static_cast<T&>(c).*member, j, ctx);
      };
      if constexpr (detail::IsObjectReference<M> && !detail::IsReferenceList<M>) {
        fields_.back().resolvePath = [member](Component& c, std::string_view path,
                                              LoadContext& ctx) {
          detail::FieldCodec<M>::LoadPath(static_cast<T&>(c).*member, path, ctx);
        };
      }
    }
    if constexpr (detail::IsObjectReference<M>) {
      fields_.back().targets = [member](const Component& c) {
        std::vector<GameObject*> out;
        detail::AppendTargets(static_cast<const T&>(c).*member, out);
        return out;
      };
      fields_.back().isList = detail::IsReferenceList<M>;
    }
    return *this;
  }
  // A method that event bindings may call (at most one parameter; see MethodBinding.h).
  template <class C, class R>
  FieldList& Method(const char* name, R (C::*method)()) {
    return AddMethod<void>(name, method);
  }
  template <class C, class R>
  FieldList& Method(const char* name, R (C::*method)() const) {
    return AddMethod<void>(name, method);
  }
  template <class C, class R, class A>
  FieldList& Method(const char* name, R (C::*method)(A)) {
    return AddMethod<std::decay_t<A>>(name, method);
  }
  template <class C, class R, class A>
  FieldList& Method(const char* name, R (C::*method)(A) const) {
    return AddMethod<std::decay_t<A>>(name, method);
  }
  std::vector<FieldInfo>& Fields() { return fields_; }
  std::vector<MethodInfo>& Methods() { return methods_; }

 private:
  template <class P, class M>
  FieldList& AddMethod(const char* name, M method) {
    methods_.push_back(detail::MakeMethod<T, P>(name, method));
    return *this;
  }

  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // The component itself when it is of this type (or derived from it), else null.
    std::function<Component*(Component*)> cast;
    // Whether a component is of this type (or derived from it), however it was attached.
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(const std::string& method) const;
  };

  template <class T>
  void Register(const std::string& name) {
    Entry e;
    e.name = name;
    e.create = [] { return std::make_unique<T>(); };
    e.cast = [](Component* c) -> Component* { return dynamic_cast<T*>(c); };
    e.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    FieldList<T> list;
    T::DeclareFields(list);
    e.fields = std::move(list.Fields());
    e.methods = std::move(list.Methods());
    entries_[name] = std::move(e);
  }
  // For a class without fields.
  template <class T>
  void RegisterPlain(const std::string& name) {
    Entry e;
    e.name = name;
    e.create = [] { return std::make_unique<T>(); };
    e.cast = [](Component* c) -> Component* { return dynamic_cast<T*>(c); };
    e.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    entries_[name] = std::move(e);
  }

  const Entry* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace Platform
