#pragma once
// Two views of one value of a screen definition, read alike by the builder: a node of an
// nlohmann-json tree (prefabs, templates, themes, and any file the fast reader turns down) and an
// element of a simdjson document (the objects of a screen file, read without building a tree).
//
// Members are visited as nlohmann-json keeps them, sorted by key with the last of equal keys
// winning, and Find returns that same member, so a screen builds the same from either view.
// Json() gives a field loader the nlohmann value it expects: the tree node itself, or a copy made
// from the document and kept in `keep` (a deque: loaders and their deferred steps may hold
// pointers to it until the build ends).
#include <simdjson.h>

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

using JsonKeep = std::deque<nlohmann::json>;

// The nlohmann-json value of a document element: integers written without a sign are unsigned,
// as nlohmann-json's own parser makes them; objects keep the last of equal keys.
nlohmann::json ToJson(simdjson::dom::element element);

class TreeNode {
 public:
  explicit TreeNode(const nlohmann::json& j) : j_(&j) {}

  bool IsObject() const { return j_->is_object(); }
  bool IsArray() const { return j_->is_array(); }
  bool IsString() const { return j_->is_string(); }
  bool IsBool() const { return j_->is_boolean(); }
  bool IsNumber() const { return j_->is_number(); }
  std::string_view String() const { return j_->get_ref<const std::string&>(); }
  bool Bool() const { return j_->get<bool>(); }
  float Float() const { return j_->get<float>(); }
  std::size_t Size() const { return j_->size(); }
  TreeNode At(std::size_t i) const { return TreeNode((*j_)[i]); }

  std::optional<TreeNode> Find(std::string_view key) const {
    auto it = j_->find(key);
    if (it == j_->end()) return std::nullopt;
    return TreeNode(*it);
  }
  template <class F>
  void ForEachMember(F&& f) const {
    for (auto it = j_->begin(); it != j_->end(); ++it) f(std::string_view(it.key()), TreeNode(*it));
  }
  template <class F>
  void ForEachElement(F&& f) const {
    for (const nlohmann::json& e : *j_) f(TreeNode(e));
  }
  const nlohmann::json& Json(JsonKeep&) const { return *j_; }
  const nlohmann::json& Tree() const { return *j_; }

 private:
  const nlohmann::json* j_;
};

class DocNode {
 public:
  DocNode() = default;
  explicit DocNode(simdjson::dom::element e) : e_(e) {}

  bool IsObject() const { return Type() == simdjson::dom::element_type::OBJECT; }
  bool IsArray() const { return Type() == simdjson::dom::element_type::ARRAY; }
  bool IsString() const { return Type() == simdjson::dom::element_type::STRING; }
  bool IsBool() const { return Type() == simdjson::dom::element_type::BOOL; }
  bool IsNumber() const {
    const auto t = Type();
    return t == simdjson::dom::element_type::INT64 || t == simdjson::dom::element_type::UINT64 ||
           t == simdjson::dom::element_type::DOUBLE;
  }
  std::string_view String() const { return e_.get_string().value_unsafe(); }
  bool Bool() const { return e_.get_bool().value_unsafe(); }
  float Float() const {
    switch (Type()) {
      case simdjson::dom::element_type::INT64:
        return float(e_.get_int64().value_unsafe());
      case simdjson::dom::element_type::UINT64:
        return float(e_.get_uint64().value_unsafe());
      default:
        return float(e_.get_double().value_unsafe());
    }
  }
  std::size_t Size() const {
    if (IsArray()) return simdjson::dom::array(e_.get_array().value_unsafe()).size();
    if (IsObject()) return simdjson::dom::object(e_.get_object().value_unsafe()).size();
    return 0;
  }
  DocNode At(std::size_t i) const { return DocNode(e_.at(i).value_unsafe()); }

  std::optional<DocNode> Find(std::string_view key) const {
    std::optional<DocNode> found;
    for (auto field : simdjson::dom::object(e_.get_object().value_unsafe())) {
      if (field.key == key) found = DocNode(field.value);
    }
    return found;
  }
  template <class F>
  void ForEachMember(F&& f) const {
    // Sorted by key, stable, so that of equal keys the last comes last and is the one visited.
    // The few members of an object are sorted by insertion on the stack; an object with many
    // is sorted in a vector.
    using Member = std::pair<std::string_view, simdjson::dom::element>;
    constexpr std::size_t kInline = 16;
    Member inlineMembers[kInline];
    std::vector<Member> many;
    std::size_t n = 0;
    for (auto field : simdjson::dom::object(e_.get_object().value_unsafe())) {
      const Member m{field.key, field.value};
      if (n < kInline) {
        std::size_t i = n++;
        while (i > 0 && KeyBefore(m.first, inlineMembers[i - 1].first)) {
          inlineMembers[i] = inlineMembers[i - 1];
          --i;
        }
        inlineMembers[i] = m;
      } else {
        if (many.empty()) many.assign(inlineMembers, inlineMembers + n);
        many.push_back(m);
        ++n;
      }
    }
    Member* members = inlineMembers;
    if (!many.empty()) {
      std::stable_sort(many.begin(), many.end(), [](const Member& a, const Member& b) {
        return KeyBefore(a.first, b.first);
      });
      members = many.data();
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 1 < n && members[i + 1].first == members[i].first) continue;
      f(members[i].first, DocNode(members[i].second));
    }
  }
  template <class F>
  void ForEachElement(F&& f) const {
    for (simdjson::dom::element e : simdjson::dom::array(e_.get_array().value_unsafe())) {
      f(DocNode(e));
    }
  }
  const nlohmann::json& Json(JsonKeep& keep) const { return keep.emplace_back(ToJson(e_)); }
  simdjson::dom::element Element() const { return e_; }

 private:
  simdjson::dom::element_type Type() const { return e_.type(); }
  // std::string's order; the first bytes, which usually differ, are compared inline.
  static bool KeyBefore(std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a[0] != b[0]) {
      return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    }
    return a < b;
  }

  simdjson::dom::element e_;
};

}  // namespace Platform
