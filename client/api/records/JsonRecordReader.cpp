/*
 * Converts single JSON values into record members and words the error when one does not fit. The
 * scalar functions try simdjson's typed getter first and fall back on Checked, which calls Check,
 * to tell a null from a wrong type. A null returns true with the member untouched; a real mismatch
 * returns false with the reason in the context. Targets are written only after a successful read.
 * The texts made here do not name the member: ReadMembers and the list readers add the key or
 * index as the failure travels up.
 */
#include "client/api/records/JsonRecordReader.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace Corvel::Scripts::Data {
namespace {

// Names carry their article because they complete the phrase "expected ..., got ...".
const char* JsonTypeName(simdjson::ondemand::json_type type) {
  switch (type) {
    case simdjson::ondemand::json_type::array:
      return "an array";
    case simdjson::ondemand::json_type::object:
      return "an object";
    case simdjson::ondemand::json_type::number:
      return "a number";
    case simdjson::ondemand::json_type::string:
      return "a string";
    case simdjson::ondemand::json_type::boolean:
      return "a boolean";
    case simdjson::ondemand::json_type::null:
      return "null";
  }
  return "an unknown value";
}

// Integer and Float share one JSON type, so Check lets 1.5 through for an Integer member; the
// caller's fallback then rejects it.
simdjson::ondemand::json_type ExpectedType(JsonFieldKind kind) {
  switch (kind) {
    case JsonFieldKind::Text:
      return simdjson::ondemand::json_type::string;
    case JsonFieldKind::Integer:
    case JsonFieldKind::Float:
      return simdjson::ondemand::json_type::number;
    case JsonFieldKind::Bool:
      return simdjson::ondemand::json_type::boolean;
    case JsonFieldKind::Record:
      return simdjson::ondemand::json_type::object;
    case JsonFieldKind::RecordList:
      return simdjson::ondemand::json_type::array;
  }
  // Check handles nulls before it compares types, so this result matches no value and a kind
  // without a case is refused.
  return simdjson::ondemand::json_type::null;
}

// The offending token for an error text, cut short so a huge value cannot flood the log.
std::string Token(JsonValue& value) {
  std::string_view token = value.Raw().raw_json_token();
  // The raw token reaches up to the next token, so "12 \n" has to be trimmed to "12".
  while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' ||
                            token.back() == '\t')) {
    token.remove_suffix(1);
  }
  constexpr std::size_t limit = 40;
  // A 60-byte token gives its first 40 bytes plus "...".
  if (token.size() > limit) {
    return std::string(token.substr(0, limit)) + "...";
  }
  return std::string(token);
}

}  // namespace

const char* JsonFieldKindName(JsonFieldKind kind) {
  switch (kind) {
    case JsonFieldKind::Text:
      return "a string";
    case JsonFieldKind::Integer:
      return "an integer";
    case JsonFieldKind::Float:
      return "a number";
    case JsonFieldKind::Bool:
      return "true or false";
    case JsonFieldKind::Record:
      return "an object";
    case JsonFieldKind::RecordList:
      return "an array";
  }
  return "a value";
}

bool JsonRecordReader::SyntaxFailure(simdjson::error_code error, DecodeContext& context) {
  return context.Fail(std::string("not valid JSON (") + simdjson::error_message(error) + ")");
}

// Null is tested before the kind is compared, which is why it is accepted for every kind of
// member.
JsonRecordReader::Presence JsonRecordReader::Check(JsonValue& value, JsonFieldKind kind,
                                                   DecodeContext& context) {
  simdjson::ondemand::json_type type;
  if (auto error = value.Raw().type().get(type)) {
    SyntaxFailure(error, context);
    return Presence::Failed;
  }
  if (type == simdjson::ondemand::json_type::null) {
    // type() only peeks at the first letter; is_null() checks the whole token and consumes it.
    const std::string token = Token(value);
    bool isNull = false;
    // A token such as "nul" also starts with n but is no null. Its text was copied above, while
    // the value was still unread.
    if (value.Raw().is_null().get(isNull) != simdjson::SUCCESS || !isNull) {
      context.Fail("not valid JSON (bad token " + token + ")");
      return Presence::Failed;
    }
    return Presence::Null;
  }
  if (type != ExpectedType(kind)) {
    // For the string "12" in an Integer member this reads "expected an integer, got a string".
    context.Fail(std::string("expected ") + JsonFieldKindName(kind) + ", got " +
                 JsonTypeName(type));
    return Presence::Failed;
  }
  return Presence::Value;
}

// The typed getters below leave the value unread when they fail, except get_string on a string
// it could not unescape; so after a failure Check can still look at the value's type for the
// error text (or find a null, which keeps the default).

bool JsonRecordReader::StoreText(JsonValue& value, std::string& target, DecodeContext& context) {
  std::string_view text;
  auto error = value.Raw().get_string().get(text);
  if (error == simdjson::SUCCESS) {
    // Copied, because the view dies with the next decode on this thread.
    target.assign(text);
    return true;
  }
  // INCORRECT_TYPE means the value is no string and may be null; other errors mean a broken
  // string, so no type check is needed.
  if (error != simdjson::INCORRECT_TYPE) {
    return SyntaxFailure(error, context);
  }
  // The fallback runs only if the type looks like a string although the getter denied it, which is
  // reported as malformed JSON.
  return Checked(value, JsonFieldKind::Text, context,
                 [&] { return SyntaxFailure(simdjson::INCORRECT_TYPE, context); });
}

bool JsonRecordReader::StoreText(JsonValue& value, JsonText& target, DecodeContext& context) {
  if (context.InBody()) {
    // A string with escapes (Store took those without): unescaped straight into the text block.
    const std::string_view token = value.Raw().raw_json_token();
    simdjson::ondemand::raw_json_string raw;
    // The quote is tested first, so numbers, nulls and other types fall through to the getter
    // below, which sorts out the error.
    if (!token.empty() && token.front() == '"' &&
        value.Raw().get_raw_json_string().get(raw) == simdjson::SUCCESS) {
      std::string_view text;
      if (auto error = context.Unescape(raw, token.size()).get(text)) {
        return SyntaxFailure(error, context);
      }
      target.Point(text);
      return true;
    }
  }
  // Reached when no body is kept or the value is not a string.
  std::string_view text;
  auto error = value.Raw().get_string().get(text);
  if (error == simdjson::SUCCESS) {
    target.Point(context.KeepText(text));
    return true;
  }
  if (error != simdjson::INCORRECT_TYPE) {
    return SyntaxFailure(error, context);
  }
  return Checked(value, JsonFieldKind::Text, context,
                 [&] { return SyntaxFailure(simdjson::INCORRECT_TYPE, context); });
}

// For a number that get_int64 did read but that needs more than 32 bits, such as 3000000000; its
// type is already known, so Check is not called.
bool JsonRecordReader::IntegerOutOfRange(JsonValue& value, DecodeContext& context) {
  return context.Fail("expected a 32-bit integer, got " + Token(value));
}

// After get_int64 failed, which leaves the value unread.
bool JsonRecordReader::NotAnInteger(JsonValue& value, DecodeContext& context) {
  // Three outcomes: null keeps the default, "12" in quotes fails in Check as a string, and 1.5
  // passes Check as a number and gets the text below.
  return Checked(value, JsonFieldKind::Integer, context,
                 [&] { return context.Fail("expected a 32-bit integer, got " + Token(value)); });
}

bool JsonRecordReader::StoreFloat(JsonValue& value, float& target, DecodeContext& context) {
  double number = 0;
  if (value.Raw().get_double().get(number) == simdjson::SUCCESS) {
    // Converting a double beyond float range is undefined behaviour, so the range is checked.
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(FLT_MAX)) {
      return context.Fail("expected a number within float range, got " + Token(value));
    }
    target = static_cast<float>(number);
    return true;
  }
  // A number that get_double itself rejects gets the same wording as one out of range.
  return Checked(value, JsonFieldKind::Float, context, [&] {
    return context.Fail("expected a number within float range, got " + Token(value));
  });
}

bool JsonRecordReader::StoreBool(JsonValue& value, bool& target, DecodeContext& context) {
  bool flag = false;
  auto error = value.Raw().get_bool().get(flag);
  if (error == simdjson::SUCCESS) {
    target = flag;
    return true;
  }
  // The type is judged by the first letter, so "tru" passes Check as a boolean; the getter's own
  // error is then reported.
  return Checked(value, JsonFieldKind::Bool, context,
                 [&] { return SyntaxFailure(error, context); });
}

bool JsonRecordReader::OpenObject(JsonValue& value, simdjson::ondemand::object& object,
                                  DecodeContext& context) {
  simdjson::ondemand::json_type type;
  if (auto error = value.Raw().type().get(type)) {
    return SyntaxFailure(error, context);
  }
  // List elements arrive here without a Check, so the type is tested again; a null element fails
  // with "expected an object, got null".
  if (type != simdjson::ondemand::json_type::object) {
    return context.Fail(std::string("expected an object, got ") + JsonTypeName(type));
  }
  if (auto error = value.Raw().get_object().get(object)) {
    return SyntaxFailure(error, context);
  }
  return true;
}

bool JsonRecordReader::OpenArray(JsonValue& value, simdjson::ondemand::array& array,
                                 DecodeContext& context) {
  // No type test here: StoreMember has already run Check for a RecordList, so nulls and other
  // types do not get this far and an error means malformed JSON.
  if (auto error = value.Raw().get_array().get(array)) {
    return SyntaxFailure(error, context);
  }
  return true;
}

}  // namespace Corvel::Scripts::Data
