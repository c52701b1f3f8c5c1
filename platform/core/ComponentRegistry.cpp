/*
 * Looks up component types, fields and methods by name, returning null for an unknown one, and
 * provides JSON helpers that throw DefinitionError on a value that does not fit.
 */
#include "platform/core/ComponentRegistry.h"

#include <cstdlib>

#include "platform/core/GameObject.h"

namespace Platform {
namespace detail {

void FieldTypeError(const char* expected, const nlohmann::json& got) {
  std::string text = got.dump();
  // A long value is cut to 57 characters plus three dots, so the quoted text stays within 60.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  throw DefinitionError(std::string("expected ") + expected + ", found " + text);
}

// The cast both tests and converts; the first component in index order that it accepts is
// returned.
Component* FindComponentOn(GameObject* object, const std::function<Component*(Component*)>& cast) {
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    if (Component* c = cast(object->ComponentAt(i))) return c;
  }
  return nullptr;
}

Color ParseColor(const nlohmann::json& j) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    Color c;
    // An array of three numbers leaves the alpha at Color's default.
    float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) FieldTypeError("a colour", j);
      *parts[i] = j[i].get<float>();
    }
    return c;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
      char* end = nullptr;
      unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
      if (end && *end == '\0') {
        // Six digits get an opaque alpha byte appended: #336699 becomes 0x336699ff, and red is
        // 0x33 / 255 = 0.2.
        if (s.size() == 7) v = (v << 8) | 0xff;
        return {float((v >> 24) & 0xff) / 255.f, float((v >> 16) & 0xff) / 255.f,
                float((v >> 8) & 0xff) / 255.f, float(v & 0xff) / 255.f};
      }
    }
  }
  FieldTypeError("a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])", j);
}

}  // namespace detail

const FieldInfo* ComponentRegistry::Entry::FindField(std::string_view field) const {
  for (auto& f : fields) {
    if (f.name == field) return &f;
  }
  return nullptr;
}

const MethodInfo* ComponentRegistry::Entry::FindMethod(const std::string& method) const {
  for (auto& m : methods) {
    if (m.name == method) return &m;
  }
  return nullptr;
}

// The returned pointer stays valid while other types are registered, because map nodes do not
// move.
const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : entries_) out.push_back(k);
  return out;
}

}  // namespace Platform
