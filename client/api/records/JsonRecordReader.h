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
// values are copied into the records, except JsonText members when the decoder keeps the body:
// those point into the body where they lie unless they have escapes (see DecodeContext).
//
// Speed: keys are compared raw with the table's keys (which have no escapes), and unescaped only
// when nothing matched; a value is read with its typed getter at once, and its JSON type is looked
// at only when that fails, to name the type in the error; texts and integers are stored inline,
// other members through the table's store function. Records of a list share one block per
// list (a RecordList builds them in place in a few blocks), so a list of thousands of records
// costs a handful of allocations.
#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/api/records/DecodeContext.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/JsonFieldKind.h"
#include "client/api/records/JsonText.h"
#include "client/api/records/JsonValue.h"
#include "client/api/records/RecordList.h"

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
    JsonField<Class> field{key, KindOf<Type>(), &StoreMember<M>};
    if constexpr (std::is_same_v<Type, JsonText>) {
      field.text = M;
    } else if constexpr (std::is_same_v<Type, std::int32_t>) {
      field.integer = M;
    }
    return field;
  }

  // Reads every member of `object` into `record`. False with the reason in `context`.
  template <JsonRecord R>
  static bool ReadObject(simdjson::ondemand::object& object, R& record, DecodeContext& context) {
    if (!ReadMembers(object, record, context)) {
      return false;
    }
    // A record with JsonText members keeps the block its texts point into.
    if constexpr (requires { record.HoldText(context.Texts()); }) {
      record.HoldText(context.Texts());
    }
    return true;
  }

  // Fails the decode with simdjson's reason for a malformed document.
  static bool SyntaxFailure(simdjson::error_code error, DecodeContext& context);

 private:
  template <JsonRecord R>
  static bool ReadMembers(simdjson::ondemand::object& object, R& record, DecodeContext& context) {
    std::size_t hint = 0;
    std::size_t baseHint = 0;
    for (auto member : object) {
      // The field is used where it lies: copying it out (get) stored it in two halves and read
      // it back whole, a store-forwarding stall that cost more per member than the walk itself.
      if (auto error = member.error()) {
        return SyntaxFailure(error, context);
      }
      simdjson::ondemand::field& field = member.value_unsafe();
      JsonValue value(field.value());
      std::string_view matched;  // the table's key, once found
      if (!StoreField(field, value, record, hint, baseHint, matched, context)) {
        if (!matched.empty()) {
          context.AddKey(matched);
        }
        return false;
      }
    }
    return true;
  }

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
  template <JsonRecord R>
  struct IsRecordList<RecordList<R>> : std::true_type {};

  template <class T>
  static constexpr JsonFieldKind KindOf() {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, JsonText>) {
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
  // Runs `store` after Check found a value of the right type; a null keeps the default.
  template <class Fn>
  static bool Checked(JsonValue& value, JsonFieldKind kind, DecodeContext& context, Fn&& store) {
    switch (Check(value, kind, context)) {
      case Presence::Value:
        return store();
      case Presence::Null:
        return true;
      case Presence::Failed:
        return false;
    }
    return false;
  }

  static bool StoreText(JsonValue& value, std::string& target, DecodeContext& context);
  static bool StoreText(JsonValue& value, JsonText& target, DecodeContext& context);
  // The failures of an integer member: not a number, or not an integer within 32 bits.
  static bool NotAnInteger(JsonValue& value, DecodeContext& context);
  static bool IntegerOutOfRange(JsonValue& value, DecodeContext& context);
  static bool StoreFloat(JsonValue& value, float& target, DecodeContext& context);
  static bool StoreBool(JsonValue& value, bool& target, DecodeContext& context);
  static bool OpenObject(JsonValue& value, simdjson::ondemand::object& object,
                         DecodeContext& context);
  static bool OpenArray(JsonValue& value, simdjson::ondemand::array& array, DecodeContext& context);

  // Scalars go straight to their typed getter (which checks the type itself); objects and arrays
  // are checked first.
  template <auto M>
  static bool StoreMember(JsonValue& value, typename MemberPointer<decltype(M)>::Class& record,
                          DecodeContext& context) {
    using Type = typename MemberPointer<decltype(M)>::Type;
    constexpr JsonFieldKind kind = KindOf<Type>();
    if constexpr (kind == JsonFieldKind::Record || kind == JsonFieldKind::RecordList) {
      return Checked(value, kind, context, [&] { return Store(value, record.*M, context); });
    } else {
      return Store(value, record.*M, context);
    }
  }

  static bool Store(JsonValue& value, std::string& target, DecodeContext& context) {
    return StoreText(value, target, context);
  }
  // Inline, since it runs for most members of a card list: in a kept body, a text without
  // escapes is used where it lies; everything else (escapes, copies, wrong types) goes through
  // StoreText.
  [[gnu::always_inline]] static bool Store(JsonValue& value, JsonText& target,
                                           DecodeContext& context) {
    if (context.InBody()) {
      simdjson::ondemand::value& raw = value.Raw();
      // The token runs from the opening quote to the next token, white space included.
      const std::string_view token = raw.raw_json_token();
      if (!token.empty() && token.front() == '"') {
        std::size_t end = token.size();
        while (end > 1 && IsJsonSpace(token[end - 1])) {
          --end;
        }
        if (end >= 2 && token[end - 1] == '"') {
          const std::string_view written(token.data() + 1, end - 2);
          if (!HasBackslash(written) && raw.get_raw_json_string().error() == simdjson::SUCCESS) {
            target.Point(context.TextInBody(written));
            return true;
          }
        }
      }
    }
    return StoreText(value, target, context);
  }

  static bool IsJsonSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  // Whether a string as written in the answer has an escape. The text lies in a buffer with
  // SIMDJSON_PADDING readable bytes after the answer, so whole 16-byte words may be read past
  // its end.
  [[gnu::always_inline]] static bool HasBackslash(std::string_view written) {
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    for (std::size_t i = 0; i < written.size(); i += 16) {
      const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(written.data() + i));
      auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(word, backslash)));
      const std::size_t left = written.size() - i;
      if (left < 16) {
        found &= (1u << left) - 1;
      }
      if (found != 0) {
        return true;
      }
    }
    return false;
#else
    return written.find('\\') != std::string_view::npos;
#endif
  }
  // Inline for the same reason as texts.
  [[gnu::always_inline]] static bool Store(JsonValue& value, std::int32_t& target,
                                           DecodeContext& context) {
    std::int64_t number = 0;
    if (value.Raw().get_int64().get(number) == simdjson::SUCCESS) {
      if (number < std::numeric_limits<std::int32_t>::min() ||
          number > std::numeric_limits<std::int32_t>::max()) {
        return IntegerOutOfRange(value, context);
      }
      target = static_cast<std::int32_t>(number);
      return true;
    }
    return NotAnInteger(value, context);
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
    RecordBlocks<R> blocks;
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
      // A null element is not "absent": there is no record to keep, so it is a wrong type too.
      if (!OpenObject(wrapped, object, context)) {
        context.AddIndex(index);
        return false;
      }
      std::shared_ptr<R> record = blocks.Next();
      if (!ReadObject(object, *record, context)) {
        context.AddIndex(index);
        return false;
      }
      target.push_back(std::move(record));
    }
    return true;
  }

  // Records built in place in the list's blocks; each borrows the text block, which the list
  // holds once for all of them.
  template <JsonRecord R>
  static bool Store(JsonValue& value, RecordList<R>& target, DecodeContext& context) {
    simdjson::ondemand::array array;
    if (!OpenArray(value, array, context)) {
      return false;
    }
    auto storage = std::make_shared<typename RecordList<R>::Storage>();
    std::size_t count = 0;
    const char* first = nullptr;
    for (auto item : array) {
      simdjson::ondemand::value element;
      if (auto error = std::move(item).get(element)) {
        SyntaxFailure(error, context);
        context.AddIndex(count);
        return false;
      }
      if (storage->Full()) {
        const char* at = element.raw_json_token().data();
        if (count == 0) {
          first = at;
        }
        storage->Grow(MoreRecords(count, first, at, context.TextEnd(), sizeof(R)));
      }
      JsonValue wrapped(element);
      simdjson::ondemand::object object;
      // A null element is not "absent": there is no record to keep, so it is a wrong type too.
      if (!OpenObject(wrapped, object, context)) {
        context.AddIndex(count);
        return false;
      }
      R& record = storage->Add();
      if (!ReadMembers(object, record, context)) {
        context.AddIndex(count);
        return false;
      }
      if constexpr (requires { record.BorrowText(context.Texts().get()); }) {
        record.BorrowText(context.Texts().get());
      } else if constexpr (requires { record.HoldText(context.Texts()); }) {
        record.HoldText(context.Texts());
      }
      ++count;
    }
    storage->texts = context.Texts();
    target.storage_ = std::move(storage);
    target.size_ = count;
    return true;
  }

  // How many records the next block of a list gets: about as many as the rest of the answer
  // holds at the bytes per record seen so far (8 for the first block), so a long list of like
  // records takes two blocks. Bounded so that a wrong guess cannot take more memory than twice
  // the text left, and at least half the records so far, so blocks grow geometrically.
  static std::size_t MoreRecords(std::size_t count, const char* first, const char* at,
                                 const char* end, std::size_t recordSize) {
    constexpr std::size_t firstBlock = 8;
    if (count == 0 || at <= first || end <= at) {
      return firstBlock;
    }
    const auto left = static_cast<std::size_t>(end - at);
    const std::size_t perRecord = static_cast<std::size_t>(at - first) / count + 1;
    const std::size_t guess = left / perRecord + 1;
    const std::size_t bound = 2 * left / recordSize + 1;
    return std::max({std::min(guess, bound), count / 2, firstBlock});
  }

  // Hands out fresh records from blocks that grow in size (8, 16, ... up to 1024 records), each
  // block one allocation whose ownership every record of it shares. A record therefore keeps its
  // whole block alive; lists are held whole anyway.
  template <class R>
  class RecordBlocks {
   public:
    std::shared_ptr<R> Next() {
      if (used_ == size_) {
        size_ = size_ == 0 ? 8 : std::min<std::size_t>(size_ * 2, 1024);
        block_ = std::shared_ptr<R[]>(new R[size_]);
        used_ = 0;
      }
      return std::shared_ptr<R>(block_, &block_[used_++]);
    }

   private:
    std::shared_ptr<R[]> block_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
  };

  // Whether a table key equals a key as written in the JSON text, escapes and all (table keys
  // have none, so a key written with escapes never matches here).
  // The compare is written out: keys are short, and a call to memcmp for each member cost more
  // than the compare itself.
  struct RawKey {
    simdjson::ondemand::raw_json_string raw;
    bool Matches(std::string_view tableKey) const {
      const char* text = raw.raw();
      const std::size_t size = tableKey.size();
      // The raw key ends at its closing quote; the parser's input has padding after the text.
      if (text[size] != '"') {
        return false;
      }
      const char* want = tableKey.data();
      if (size >= 8 && size <= 16) {
        // Two overlapping 8-byte words cover the key.
        return Word(text) == Word(want) && Word(text + size - 8) == Word(want + size - 8);
      }
      if (size > 16 && size <= 24) {
        return Word(text) == Word(want) && Word(text + 8) == Word(want + 8) &&
               Word(text + size - 8) == Word(want + size - 8);
      }
      if (size > 24) {
        return std::memcmp(text, want, size) == 0;
      }
      for (std::size_t i = 0; i < size; ++i) {
        if (text[i] != want[i]) {
          return false;
        }
      }
      return true;
    }
    static std::uint64_t Word(const char* at) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      return word;
    }
  };
  // Whether a table key equals an unescaped key.
  struct PlainKey {
    std::string_view key;
    bool Matches(std::string_view tableKey) const { return tableKey == key; }
  };

  // Finds the key in the table, starting at `hint` (the entry after the last match) because
  // servers tend to send members in a fixed order; that keeps the usual lookup to one compare.
  template <class R, class Key>
  static const JsonField<R>* Find(const Key& key, std::size_t& hint) {
    // The table never changes: asked for once rather than at every member.
    static const std::span<const JsonField<R>> fields = R::Fields();
    const std::size_t count = fields.size();
    for (std::size_t step = 0; step < count; ++step) {
      std::size_t i = hint + step;
      if (i >= count) {
        i -= count;
      }
      if (key.Matches(fields[i].key)) {
        hint = i + 1 == count ? 0 : i + 1;
        return &fields[i];
      }
    }
    return nullptr;
  }

  enum class Stored { Done, Failed, NoSuchKey };

  // Stores one member into `record` or, for a record with a `JsonBase` (the response envelope),
  // into its base part.
  template <JsonRecord R, class Key>
  static Stored StoreByKey(const Key& key, JsonValue& value, R& record, std::size_t& hint,
                           std::size_t& baseHint, std::string_view& matched,
                           DecodeContext& context) {
    if (const JsonField<R>* field = Find<R>(key, hint)) {
      matched = field->key;
      bool stored = false;
      if (field->text != nullptr) {
        stored = Store(value, record.*(field->text), context);
      } else if (field->integer != nullptr) {
        stored = Store(value, record.*(field->integer), context);
      } else {
        stored = field->store(value, record, context);
      }
      return stored ? Stored::Done : Stored::Failed;
    }
    if constexpr (requires { typename R::JsonBase; }) {
      using Base = typename R::JsonBase;
      std::size_t unused = 0;
      return StoreByKey<Base>(key, value, static_cast<Base&>(record), baseHint, unused, matched,
                              context);
    }
    return Stored::NoSuchKey;
  }

  // Unknown keys succeed without reading the value.
  // After a failure `matched` names the member (a failed value leaves the parser unable to
  // unescape the key again).
  template <JsonRecord R>
  static bool StoreField(simdjson::ondemand::field& field, JsonValue& value, R& record,
                         std::size_t& hint, std::size_t& baseHint, std::string_view& matched,
                         DecodeContext& context) {
    Stored stored =
        StoreByKey(RawKey{field.key()}, value, record, hint, baseHint, matched, context);
    if (stored == Stored::NoSuchKey) {
      // Perhaps a known key written with escapes.
      std::string_view key;
      if (auto error = field.unescaped_key().get(key)) {
        return SyntaxFailure(error, context);
      }
      stored = StoreByKey(PlainKey{key}, value, record, hint, baseHint, matched, context);
    }
    return stored != Stored::Failed;
  }
};

}  // namespace Corvel::Scripts::Data
