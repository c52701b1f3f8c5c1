#pragma once
// How each C++ field type is read from a screen definition's JSON. A value that does not fit
// throws DefinitionError saying what was expected and what was found; the builder adds the file,
// object path and field.
//
// Field types understood: std::string (with ${setting} expansion), bool, int, float, double,
// Color ("#rrggbb", "#rrggbbaa", [r,g,b,a] in 0..1, or a colour name of the theme), Vec2 ([x,y]),
// Weak<GameObject> and Weak<C> for a component class C ({"ref":"Root/Child"}, a path inside the
// definition; "." is the root of a template or prefab), TemplateRef ({"template":"Name"}), and
// std::vector of any of these. Widgets add their enumerations and pictures next to their types;
// MethodBinding.h adds signals.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/DefinitionError.h"
#include "platform/core/Geometry.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Ref.h"
#include "platform/core/TemplateRef.h"

namespace Platform {

class GameObject;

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
  // A name without '#' is a colour of the theme.
  static void Load(Color& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string() && !j.get_ref<const std::string&>().starts_with('#')) {
      out = ctx.ResolveColor(j.get<std::string>());
    } else {
      out = ParseColor(j);
    }
  }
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
    auto ref = j.is_object() ? j.find("ref") : j.end();
    if (ref == j.end() || !ref->is_string()) {
      FieldTypeError("{\"ref\": \"Root/Child\"} or null", j);
    }
    LoadPath(out, ref->get_ref<const std::string&>(), ctx);
  }
  // The value {"ref": path}, given its path.
  static void LoadPath(Weak<C>& out, std::string_view path, LoadContext& ctx) {
    GameObject* target = ctx.ResolveObject(path);
    if constexpr (std::is_same_v<C, GameObject>) {
      out = Weak<GameObject>(target);
    } else {
      Component* c =
          FindComponentOn(target, [](Component* x) -> Component* { return dynamic_cast<C*>(x); });
      if (!c) {
        throw DefinitionError("the referenced object '" + std::string(path) +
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

// Fields whose values are resolved once the whole tree exists (and which a style cannot hold).
template <class M>
constexpr bool IsReference = false;
template <class C>
constexpr bool IsReference<Weak<C>> = true;
template <class E>
constexpr bool IsReference<std::vector<E>> = IsReference<E>;

}  // namespace detail

}  // namespace Platform
