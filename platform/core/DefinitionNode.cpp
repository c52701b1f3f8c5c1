/*
 * Copies a simdjson element into a self-contained nlohmann value, recursing through arrays and
 * objects; the type switch is what makes each unchecked value_unsafe() read valid.
 */
#include "platform/core/DefinitionNode.h"

#include <cstdint>
#include <string>

namespace Platform {

using simdjson::dom::element_type;

nlohmann::json ToJson(simdjson::dom::element element) {
  switch (element.type()) {
    case element_type::ARRAY: {
      nlohmann::json out = nlohmann::json::array();
      for (simdjson::dom::element e : simdjson::dom::array(element.get_array().value_unsafe())) {
        out.push_back(ToJson(e));
      }
      return out;
    }
    case element_type::OBJECT: {
      nlohmann::json out = nlohmann::json::object();
      for (auto field : simdjson::dom::object(element.get_object().value_unsafe())) {
        // Assigning through operator[] overwrites, so {"a":1,"a":2} yields 2; an emplace would
        // keep the 1.
        out[std::string(field.key)] = ToJson(field.value);
      }
      return out;
    }
    case element_type::INT64: {
      const std::int64_t v = element.get_int64().value_unsafe();
      // simdjson reports integers that fit a signed 64-bit value as INT64, so 5 arrives here and
      // becomes unsigned, while -5 stays signed below.
      if (v >= 0) return nlohmann::json(std::uint64_t(v));
      return nlohmann::json(v);
    }
    case element_type::UINT64:
      return nlohmann::json(element.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return nlohmann::json(element.get_double().value_unsafe());
    case element_type::STRING:
      return nlohmann::json(std::string(element.get_string().value_unsafe()));
    case element_type::BOOL:
      return nlohmann::json(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      break;
  }
  return nlohmann::json();
}

}  // namespace Platform
