#pragma once
// Space kept free inside a layout group's rectangle. In definitions: a number for all four sides,
// [left, top, right, bottom], or {"left": .., "top": .., "right": .., "bottom": ..} (missing
// sides 0).
#include "platform/core/ComponentRegistry.h"

namespace Platform {

struct Padding {
  float left = 0, top = 0, right = 0, bottom = 0;
};

namespace detail {
template <>
struct FieldCodec<Padding> {
  static void Load(Padding& out, const nlohmann::json& j, LoadContext&) {
    const char* expected = "a number, [left, top, right, bottom] or {\"left\": n, ...}";
    if (j.is_number()) {
      float v = j.get<float>();
      out = {v, v, v, v};
      return;
    }
    if (j.is_array()) {
      if (j.size() != 4) FieldTypeError(expected, j);
      for (const auto& v : j) {
        if (!v.is_number()) FieldTypeError(expected, j);
      }
      out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
      return;
    }
    if (!j.is_object()) FieldTypeError(expected, j);
    Padding p;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!it->is_number()) FieldTypeError(expected, j);
      float v = it->get<float>();
      if (it.key() == "left")
        p.left = v;
      else if (it.key() == "top")
        p.top = v;
      else if (it.key() == "right")
        p.right = v;
      else if (it.key() == "bottom")
        p.bottom = v;
      else
        FieldTypeError(expected, j);
    }
    out = p;
  }
};
}  // namespace detail

}  // namespace Platform
