/*
 * Turns the JSON of one call into a closure that a signal can run later. BindCall checks the
 * call's members, resolves the target, looks up the component type and method in the registry and
 * finds the component on the target, throwing DefinitionError as soon as a step fails. The closure
 * holds a weak handle and the prepared call, and does nothing when the target is gone or being
 * destroyed. The helpers word the error messages and bind SetActive, which belongs to the object
 * itself and not to a component.
 */
#include "platform/core/MethodBinding.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"

namespace Platform::detail {
namespace {

std::string MethodNames(const ComponentRegistry::Entry& entry) {
  if (entry.methods.empty()) return "it declares none";
  std::string out = "bindable:";
  for (std::size_t i = 0; i < entry.methods.size(); ++i) {
    // The first name follows a space and later ones a comma, as in "bindable: Open, Close".
    out += (i ? ", " : " ") + entry.methods[i].name;
  }
  return out;
}

// The one method an object itself offers: {"component": "GameObject", "method": "SetActive"}.
BoundCall BindSetActive(GameObject* target, const nlohmann::json* arg) {
  if (!arg || !arg->is_boolean()) {
    throw DefinitionError("GameObject.SetActive takes \"arg\": true or false");
  }
  Weak<GameObject> weak(target);
  bool on = arg->get<bool>();
  return [weak, on](const void*) {
    if (GameObject* o = weak.Get(); o && !o->IsDestroying()) o->SetActive(on);
  };
}

}  // namespace

// The two flags are tested first because a pointer type matches none of the typeid comparisons
// below.
std::string DescribeParameter(const std::type_info& type, bool isObject, bool isComponent) {
  if (isObject) return "an object {\"ref\": \"Root/Child\"}";
  if (isComponent) return "a component {\"ref\": \"Root/Child\"}";
  if (type == typeid(std::string)) return "a string";
  if (type == typeid(bool)) return "true or false";
  if (type == typeid(int) || type == typeid(float) || type == typeid(double)) return "a number";
  if (type == typeid(Vec2)) return "[x, y]";
  return "a value of the method's parameter type";
}

BoundCall BindCall(const nlohmann::json& call, LoadContext& ctx, std::type_index valueType) {
  if (!call.is_object()) {
    throw DefinitionError("each call is an object {\"component\": ..., \"method\": ...}");
  }
  // An unknown member fails before anything is looked up: a misspelt "args" would otherwise pass
  // for a call without an argument.
  for (auto it = call.begin(); it != call.end(); ++it) {
    const std::string& k = it.key();
    if (k != "target" && k != "component" && k != "method" && k != "arg" && k != "comment") {
      throw DefinitionError("unknown member '" + k +
                            "' of a call (known: target, component, method, arg)");
    }
  }
  auto component = call.find("component");
  auto method = call.find("method");
  if (component == call.end() || !component->is_string() || method == call.end() ||
      !method->is_string()) {
    throw DefinitionError("a call needs \"component\" and \"method\" strings");
  }
  const std::string typeName = component->get<std::string>();
  const std::string methodName = method->get<std::string>();
  // Null means the member is absent. A written "arg": null gives a non-null pointer, so it counts
  // as an argument and a method without a parameter rejects it.
  const nlohmann::json* arg = call.contains("arg") ? &call["arg"] : nullptr;

  GameObject* target = ctx.CurrentObject();
  std::string targetName = "(this object)";
  if (auto t = call.find("target"); t != call.end()) {
    if (!t->is_object() || !t->contains("ref") || !(*t)["ref"].is_string()) {
      throw DefinitionError(
          "\"target\" must be {\"ref\": \"Root/Child\"} (leave it out for this "
          "object)");
    }
    targetName = "'" + (*t)["ref"].get<std::string>() + "'";
    target = ctx.ResolveObject((*t)["ref"].get<std::string>());
  }

  if (typeName == "GameObject") {
    if (methodName != "SetActive") {
      throw DefinitionError("GameObject has no bindable method '" + methodName +
                            "' (bindable: SetActive)");
    }
    return BindSetActive(target, arg);
  }
  const ComponentRegistry::Entry* entry = ctx.Registry().Find(typeName);
  if (!entry) throw DefinitionError("unknown component type '" + typeName + "'");
  const MethodInfo* info = entry->FindMethod(methodName);
  if (!info) {
    throw DefinitionError("'" + typeName + "' has no bindable method '" + methodName + "' (" +
                          MethodNames(*entry) + ")");
  }
  Component* found = FindComponentOn(target, entry->cast);
  if (!found) {
    throw DefinitionError("the target " + targetName + " has no " + typeName + " component");
  }
  Weak<Component> weak(found);
  const std::string where = typeName + "." + methodName;

  // MakeMethod leaves info->bind empty for a method without a parameter, so this case has to
  // return before the bind call further down.
  if (info->parameter == typeid(void)) {
    if (arg) throw DefinitionError(where + " takes no argument: leave out \"arg\"");
    auto fn = info->call;
    return [weak, fn](const void*) {
      if (Component* c = weak.Get(); c && !c->IsDestroying()) fn(*c, nullptr);
    };
  }
  if (!arg) {
    // The types must be equal, with no conversion, because info->call casts the untyped pointer
    // straight to the parameter's type: a Signal<float> can't feed an int parameter, so that call
    // needs an "arg".
    if (info->parameter != valueType) {
      throw DefinitionError(where + " takes " + info->parameterDescription +
                            ": give it an \"arg\"");
    }
    // The signal's own value is passed on.
    auto fn = info->call;
    return [weak, fn](const void* value) {
      if (Component* c = weak.Get(); c && !c->IsDestroying()) fn(*c, value);
    };
  }
  std::function<void(Component&)> bound;
  try {
    // The JSON is decoded once, here, so a bad value fails the load and each firing reuses the
    // stored argument.
    bound = info->bind(*arg, ctx);
  } catch (const DefinitionError& e) {
    throw DefinitionError(where + " takes " + info->parameterDescription +
                          ": \"arg\": " + e.what());
  }
  return [weak, bound](const void*) {
    if (Component* c = weak.Get(); c && !c->IsDestroying()) bound(*c);
  };
}

}  // namespace Platform::detail
