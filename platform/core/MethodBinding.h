#pragma once
// Event bindings: a signal of a component that is declared as a field (Button.onClick,
// ScrollRect.onValueChanged) is written in a definition as a list of method calls,
//
//   "onClick": [{"target": {"ref": "Canvas"}, "component": "CloseModal", "method": "OnClick",
//                "arg": {"ref": "Canvas/Window"}}]
//
// and each call is connected to the signal when the tree is built, before any Awake, so the
// calls run first, in the order written, then the handlers code connected later. A method is
// bindable when its class declares it beside its fields (FieldList::Method); it takes at most one
// parameter: an object (GameObject*), a component (C*), a string, a number, a bool or a Vec2.
// The argument's JSON is checked against the parameter when the scene loads. A call without
// "arg" to a method whose parameter is the signal's own value type receives the signal's value.
//
// Hazards: a target that has died by the time the signal fires is skipped (the other calls still
// run); an object or component argument that has died arrives as nullptr.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Signal.h"

namespace Platform {

// A method of a component that definitions may call from a signal.
struct MethodInfo {
  std::string name;
  // The parameter's type (typeid(void) for none) and how a definition writes it.
  std::type_index parameter = typeid(void);
  std::string parameterDescription;
  // Makes a call with the argument written in the definition (methods with a parameter only).
  // Throws DefinitionError when the JSON does not fit the parameter.
  std::function<std::function<void(Component&)>(const nlohmann::json& arg, LoadContext&)> bind;
  // Calls with a value of the parameter's type (a pointer to it; null for no parameter).
  std::function<void(Component&, const void*)> call;
};

namespace detail {

// How an argument of parameter type P is kept between the load and the call: objects and
// components as weak handles, everything else by value.
template <class P>
struct MethodArgument {
  using Stored = P;
  static const P& Pass(const Stored& s) { return s; }
};
template <class C>
struct MethodArgument<C*> {
  using Stored = Weak<std::remove_const_t<C>>;
  static C* Pass(const Stored& s) { return s.Get(); }
};

std::string DescribeParameter(const std::type_info& type, bool isObject, bool isComponent);

template <class T, class P, class M>
MethodInfo MakeMethod(const char* name, M method) {
  MethodInfo info;
  info.name = name;
  if constexpr (std::is_void_v<P>) {
    info.parameterDescription = "no argument";
    info.call = [method](Component& c, const void*) { (static_cast<T&>(c).*method)(); };
  } else {
    using Arg = MethodArgument<P>;
    constexpr bool isPointer = std::is_pointer_v<P>;
    constexpr bool isObject =
        isPointer && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<P>>, GameObject>;
    info.parameter = typeid(P);
    info.parameterDescription = DescribeParameter(typeid(P), isObject, isPointer && !isObject);
    info.call = [method](Component& c, const void* value) {
      (static_cast<T&>(c).*method)(*static_cast<const P*>(value));
    };
    info.bind = [method](const nlohmann::json& arg,
                         LoadContext& ctx) -> std::function<void(Component&)> {
      typename Arg::Stored stored{};
      FieldCodec<typename Arg::Stored>::Load(stored, arg, ctx);
      return [method, stored](Component& c) { (static_cast<T&>(c).*method)(Arg::Pass(stored)); };
    };
  }
  return info;
}

// One call of a binding list, ready to run; `value` points at the signal's value (null for none).
using BoundCall = std::function<void(const void* value)>;
// Reads one call ({"target", "component", "method", "arg"}) and finds its target; `valueType` is
// the type of the signal's value (typeid(void) for none). Throws DefinitionError.
BoundCall BindCall(const nlohmann::json& call, LoadContext& ctx, std::type_index valueType);

template <class... Args>
struct SignalValue {
  static std::type_index Type() { return typeid(void); }
};
template <class A>
struct SignalValue<A> {
  static std::type_index Type() { return typeid(std::decay_t<A>); }
};

template <class... Args>
struct FieldCodec<Signal<Args...>> {
  static_assert(sizeof...(Args) <= 1, "bindable signals carry at most one value");
  static void Load(Signal<Args...>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) {
      FieldTypeError(
          "a list of calls [{\"target\": {\"ref\": ...}, \"component\": ..., \"method\": ...}]", j);
    }
    std::vector<BoundCall> calls;
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        calls.push_back(BindCall(j[i], ctx, SignalValue<Args...>::Type()));
      } catch (const DefinitionError& e) {
        throw DefinitionError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    // A second value of the field (a prefab override) replaces the first one's calls.
    std::vector<Connection>& bound = ctx.BoundConnections(&out);
    for (Connection& c : bound) c.Disconnect();
    bound.clear();
    for (BoundCall& call : calls) {
      bound.push_back(out.Connect([call](Args... args) { call(ValuePointer(args...)); }));
    }
  }

 private:
  static const void* ValuePointer() { return nullptr; }
  template <class A>
  static const void* ValuePointer(const A& a) {
    return &a;
  }
};

template <class... Args>
constexpr bool IsReference<Signal<Args...>> = true;

}  // namespace detail
}  // namespace Platform
