#pragma once
// One entry of a record's field table: the JSON key, the kind of value it holds and the function
// that stores a value of that kind into the member. Each record lists its members once, in its
// static Fields(); the tables are built with JsonRecordReader::Member<&Record::member>("key"),
// which derives the kind and the store function from the member's type, so a table cannot
// disagree with the member it names.
#include <cstdint>
#include <string_view>

#include "client/api/records/JsonFieldKind.h"

namespace Corvel::Scripts::Data {

class JsonValue;
class JsonText;
class DecodeContext;

template <class R>
struct JsonField {
  std::string_view key;
  JsonFieldKind kind;
  // Reads the value into the member of `record`, checking that its JSON type fits `kind`; a null
  // keeps the member's default. False with the reason in the context when the value does not fit.
  bool (*store)(JsonValue& value, R& record, DecodeContext& context);
  // The member itself when it is a JsonText or a 32-bit integer (null otherwise): the reader
  // stores those inline, without a call through `store`, since they make up most of a list.
  JsonText R::*text = nullptr;
  std::int32_t R::*integer = nullptr;
};

}  // namespace Corvel::Scripts::Data
