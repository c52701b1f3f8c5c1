#pragma once
// The generic reader behind Decode<T>: walks the members of a JSON object, looks each key up in
// the record's field table and stores the value by its kind. Included only by the records' .cpp
// files and the decoder, since it pulls in simdjson.
//
// Rules, the same for every record:
// - a member the table does not list is skipped unread; a listed member that is absent keeps the
//   record's default; members come in any order; a repeated member: the last one wins;
// - a JSON null counts as absent (the default stays), since servers often send null for "none";
// - any other value of the wrong JSON type, an integer with a fraction or outside 32 bits, a
//   number outside float range or a list element that is not an object fails the whole decode
//   with a text naming the member: a silently wrong coin balance or rarity is worse than a popup.
//
// Hazards: simdjson's On-Demand parser checks a skipped member only for balanced brackets and
// valid UTF-8, not token by token; that is acceptable because skipped members never reach the
// app. Every string_view taken from the parser dies with the next decode on this thread, so
// values are copied into the records.
#include <simdjson.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/api/records/DecodeContext.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/JsonFieldKind.h"
#include "client/api/records/JsonValue.h"

namespace Corvel::Scripts::Data {

// A type with a field table: `static std::span<const JsonField<T>> Fields()`.
template <class T>
concept JsonRecord = requires {
  { T::Fields() } -> std::convertible_to<std::span<const JsonField<T>>>;
};

class JsonRecordReader {
 public:
  // A field-table entry for the member `M` (a pointer to a data member) under `key`.
  template <auto M>
  static constexpr auto Member(std::string_view key) {
    using Class = typename MemberPointer<decltype(M)>::Class;
    using Type = typename MemberPointer<decltype(M)>::Type;
    return JsonField<Class>{key, KindOf<Type>(), &StoreMember<M>};
  }

  // Reads every member of `object` into `record`. False with the reason in `context`.
  template <JsonRecord R>
  static bool ReadObject(simdjson::ondemand::object& object, R& record, DecodeContext& context) {
    std::size_t hint = 0;
    std::size_t baseHint = 0;
    for (auto member : object) {
      simdjson::ondemand::field field;
      if (auto error = std::move(member).get(field)) {
        return SyntaxFailure(error, context);
      }
      std::string_view key;
      if (auto error = field.unescaped_key().get(key)) {
        return SyntaxFailure(error, context);
      }
      JsonValue value(field.value());
      if (!StoreField(key, value, record, hint, baseHint, context)) {
        context.AddKey(key);
        return false;
      }
    }
    return true;
  }

  // Fails the decode with simdjson's reason for a malformed document.
  static bool SyntaxFailure(simdjson::error_code error, DecodeContext& context);

 private:
  enum class Presence { Value, Null, Failed };

  template <class P>
  struct MemberPointer;
  template <class C, class T>
  struct MemberPointer<T C::*> {
    using Class = C;
    using Type = T;
  };

  template <class T>
  struct IsRecordPointer : std::false_type {};
  template <JsonRecord R>
  struct IsRecordPointer<std::shared_ptr<R>> : std::true_type {};

  template <class T>
  struct IsRecordList : std::false_type {};
  template <JsonRecord R>
  struct IsRecordList<std::vector<std::shared_ptr<const R>>> : std::true_type {};

  template <class T>
  static constexpr JsonFieldKind KindOf() {
    if constexpr (std::is_same_v<T, std::string>) {
      return JsonFieldKind::Text;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      return JsonFieldKind::Integer;
    } else if constexpr (std::is_same_v<T, float>) {
      return JsonFieldKind::Float;
    } else if constexpr (std::is_same_v<T, bool>) {
      return JsonFieldKind::Bool;
    } else if constexpr (JsonRecord<T> || IsRecordPointer<T>::value) {
      return JsonFieldKind::Record;
    } else {
      static_assert(IsRecordList<T>::value, "no JSON kind for this member type");
      return JsonFieldKind::RecordList;
    }
  }

  // Checks the JSON type of the value against `kind`; a null is consumed and reported as Null.
  static Presence Check(JsonValue& value, JsonFieldKind kind, DecodeContext& context);

  static bool StoreText(JsonValue& value, std::string& target, DecodeContext& context);
  static bool StoreInteger(JsonValue& value, std::int32_t& target, DecodeContext& context);
  static bool StoreFloat(JsonValue& value, float& target, DecodeContext& context);
  static bool StoreBool(JsonValue& value, bool& target, DecodeContext& context);
  static bool OpenObject(JsonValue& value, simdjson::ondemand::object& object,
                         DecodeContext& context);
  static bool OpenArray(JsonValue& value, simdjson::ondemand::array& array, DecodeContext& context);

  template <auto M>
  static bool StoreMember(JsonValue& value, typename MemberPointer<decltype(M)>::Class& record,
                          DecodeContext& context) {
    return Store(value, record.*M, context);
  }

  static bool Store(JsonValue& value, std::string& target, DecodeContext& context) {
    return StoreText(value, target, context);
  }
  static bool Store(JsonValue& value, std::int32_t& target, DecodeContext& context) {
    return StoreInteger(value, target, context);
  }
  static bool Store(JsonValue& value, float& target, DecodeContext& context) {
    return StoreFloat(value, target, context);
  }
  static bool Store(JsonValue& value, bool& target, DecodeContext& context) {
    return StoreBool(value, target, context);
  }

  // A nested record starts again from its defaults, so a repeated member does not mix the two.
  template <JsonRecord R>
  static bool Store(JsonValue& value, R& target, DecodeContext& context) {
    simdjson::ondemand::object object;
    if (!OpenObject(value, object, context)) {
      return false;
    }
    target = R{};
    return ReadObject(object, target, context);
  }

  template <JsonRecord R>
  static bool Store(JsonValue& value, std::shared_ptr<R>& target, DecodeContext& context) {
    simdjson::ondemand::object object;
    if (!OpenObject(value, object, context)) {
      return false;
    }
    auto fresh = std::make_shared<R>();
    if (!ReadObject(object, *fresh, context)) {
      return false;
    }
    target = std::move(fresh);
    return true;
  }

  template <JsonRecord R>
  static bool Store(JsonValue& value, std::vector<std::shared_ptr<const R>>& target,
                    DecodeContext& context) {
    simdjson::ondemand::array array;
    if (!OpenArray(value, array, context)) {
      return false;
    }
    target.clear();
    for (auto item : array) {
      const std::size_t index = target.size();
      simdjson::ondemand::value element;
      if (auto error = std::move(item).get(element)) {
        SyntaxFailure(error, context);
        context.AddIndex(index);
        return false;
      }
      JsonValue wrapped(element);
      simdjson::ondemand::object object;
      auto record = std::make_shared<R>();
      // A null element is not "absent": there is no record to keep, so it is a wrong type too.
      if (!OpenObject(wrapped, object, context) || !ReadObject(object, *record, context)) {
        context.AddIndex(index);
        return false;
      }
      target.push_back(std::move(record));
    }
    return true;
  }

  // Finds `key` in the table, starting at `hint` (the entry after the last match) because
  // servers tend to send members in a fixed order; that keeps the usual lookup to one compare.
  template <class R>
  static const JsonField<R>* Find(std::string_view key, std::size_t& hint) {
    const std::span<const JsonField<R>> fields = R::Fields();
    const std::size_t count = fields.size();
    for (std::size_t step = 0; step < count; ++step) {
      std::size_t i = hint + step;
      if (i >= count) {
        i -= count;
      }
      if (fields[i].key == key) {
        hint = i + 1 == count ? 0 : i + 1;
        return &fields[i];
      }
    }
    return nullptr;
  }

  // Stores one member into `record` or, for a record with a `JsonBase` (the response envelope),
  // into its base part. Unknown keys succeed without reading the value.
  template <JsonRecord R>
  static bool StoreField(std::string_view key, JsonValue& value, R& record, std::size_t& hint,
                         std::size_t& baseHint, DecodeContext& context) {
    if (const JsonField<R>* field = Find<R>(key, hint)) {
      switch (Check(value, field->kind, context)) {
        case Presence::Value:
          return field->store(value, record, context);
        case Presence::Null:
          return true;
        case Presence::Failed:
          return false;
      }
    }
    if constexpr (requires { typename R::JsonBase; }) {
      using Base = typename R::JsonBase;
      std::size_t unused = 0;
      return StoreField<Base>(key, value, static_cast<Base&>(record), baseHint, unused, context);
    }
    return true;
  }
};

}  // namespace Corvel::Scripts::Data
