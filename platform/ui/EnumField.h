#pragma once
// Enumerations in screen definitions are written as lower-camel strings ("horizontal",
// "middleCenter"). A name that is not in the table fails the load with the accepted names listed,
// so a typo in a definition is caught when its scene loads, not when the widget misbehaves.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/core/ComponentRegistry.h"

namespace Platform::detail {

template <class E, std::size_t N>
E LoadEnum(const nlohmann::json& j, const std::pair<const char*, E> (&names)[N]) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    for (const auto& [name, value] : names) {
      if (s == name) return value;
    }
  }
  std::string expected = "one of";
  for (std::size_t i = 0; i < N; ++i) {
    expected += (i ? ", \"" : " \"");
    expected += names[i].first;
    expected += "\"";
  }
  FieldTypeError(expected.c_str(), j);
}

}  // namespace Platform::detail
