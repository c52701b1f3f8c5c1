#pragma once
// The JSON shapes in which maps and lists are stored as text.
//
// Serialization<TKey, TValue> stores a map as two parallel arrays, "keys" and "values", because
// that is the layout of the preference file. Reading pairs the arrays up to the shorter length
// (a surplus is dropped silently) and refuses a key that occurs twice, so that a damaged file is
// never half-loaded with one of two conflicting values picked at random.
//
// Serialization<T> stores a list as an object with the single member "target".
#include <algorithm>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Corvel::Data {

template <typename... T>
class Serialization;

template <typename TKey, typename TValue>
class Serialization<TKey, TValue> {
 public:
  // Enumeration order is the insertion order, which keeps a saved file in the order its entries
  // were first set.
  using Map = nlohmann::ordered_map<TKey, TValue>;

  Serialization() = default;
  explicit Serialization(Map target) : target(std::move(target)) {}

  Map& GetDictionary() { return target; }
  const Map& GetDictionary() const { return target; }

  // Refills keys and values from the map so that keys[i] belongs to values[i].
  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    keys.reserve(target.size());
    values.reserve(target.size());
    for (const auto& [key, value] : target) {
      keys.push_back(key);
      values.push_back(value);
    }
  }

  // Builds a new map from the first n pairs, n the shorter length. Throws std::invalid_argument
  // when a key occurs twice.
  void OnAfterDeserialize() {
    const std::size_t n = std::min(keys.size(), values.size());
    // Duplicates are found with a hash set: the map's own lookup is linear, and a damaged or
    // hostile file with many keys must not take quadratic time to load.
    std::unordered_set<std::reference_wrapper<const TKey>, std::hash<TKey>, std::equal_to<TKey>>
        seen;
    seen.reserve(n);
    Map built;
    typename Map::Container& entries = built;
    entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (!seen.insert(std::cref(keys[i])).second) {
        throw std::invalid_argument("the same key occurs twice in \"keys\"");
      }
      entries.emplace_back(keys[i], values[i]);
    }
    target = std::move(built);
  }

  std::vector<TKey> keys;
  std::vector<TValue> values;
  Map target;
};

// Written for any nlohmann JSON type, so a record keeps its declared member order when written
// through nlohmann::ordered_json.
template <typename BasicJson, typename TKey, typename TValue>
void to_json(BasicJson& json, Serialization<TKey, TValue> s) {
  s.OnBeforeSerialize();
  json = BasicJson::object();
  json["keys"] = s.keys;
  json["values"] = s.values;
}

// Requires both arrays; a missing or mistyped one is not a stored map.
template <typename BasicJson, typename TKey, typename TValue>
void from_json(const BasicJson& json, Serialization<TKey, TValue>& s) {
  json.at("keys").get_to(s.keys);
  json.at("values").get_to(s.values);
  s.OnAfterDeserialize();
}

template <typename T>
class Serialization<T> {
 public:
  Serialization() = default;
  explicit Serialization(std::vector<T> target) : target(std::move(target)) {}

  std::vector<T>& GetList() { return target; }
  const std::vector<T>& GetList() const { return target; }

  std::vector<T> target;
};

// Constrained so that a T written only for nlohmann::json makes the list fall back to it.
template <typename BasicJson, typename T>
requires std::is_constructible_v < BasicJson, const std::vector<T>
& > void to_json(BasicJson& json, const Serialization<T>& s) {
  json = BasicJson::object();
  json["target"] = s.target;
}

template <typename BasicJson, typename T>
requires requires(const BasicJson& j, std::vector<T>& v) {
  j.get_to(v);
}
void from_json(const BasicJson& json, Serialization<T>& s) {
  json.at("target").get_to(s.target);
}

}  // namespace Corvel::Data
