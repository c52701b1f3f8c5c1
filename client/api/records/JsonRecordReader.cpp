#include "client/api/records/JsonRecordReader.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Corvel::Scripts::Data {
namespace {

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
  return simdjson::ondemand::json_type::null;
}

// The offending token for an error text, cut short so a huge value cannot flood the log.
std::string Token(JsonValue& value) {
  std::string_view token = value.Raw().raw_json_token();
  while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' ||
                            token.back() == '\t')) {
    token.remove_suffix(1);
  }
  constexpr std::size_t limit = 40;
  if (token.size() > limit) {
    return std::string(token.substr(0, limit)) + "...";
  }
  return std::string(token);
}

bool IsJsonSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Whether a string as written in the answer has an escape. The text lies in a buffer with
// SIMDJSON_PADDING readable bytes after the answer, so whole 16-byte words may be read past its
// end.
bool HasBackslash(std::string_view written) {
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
    if (value.Raw().is_null().get(isNull) != simdjson::SUCCESS || !isNull) {
      context.Fail("not valid JSON (bad token " + token + ")");
      return Presence::Failed;
    }
    return Presence::Null;
  }
  if (type != ExpectedType(kind)) {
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
    target.assign(text);
    return true;
  }
  if (error != simdjson::INCORRECT_TYPE) {
    return SyntaxFailure(error, context);
  }
  return Checked(value, JsonFieldKind::Text, context,
                 [&] { return SyntaxFailure(simdjson::INCORRECT_TYPE, context); });
}

bool JsonRecordReader::StoreText(JsonValue& value, JsonText& target, DecodeContext& context) {
  if (context.InBody()) {
    // The token runs from the opening quote to the next token, white space included.
    const std::string_view token = value.Raw().raw_json_token();
    simdjson::ondemand::raw_json_string raw;
    if (!token.empty() && token.front() == '"' &&
        value.Raw().get_raw_json_string().get(raw) == simdjson::SUCCESS) {
      std::size_t end = token.size();
      while (end > 1 && IsJsonSpace(token[end - 1])) {
        --end;
      }
      if (end >= 2 && token[end - 1] == '"') {
        const std::string_view written = token.substr(1, end - 2);
        if (!HasBackslash(written)) {
          target.Point(context.TextInBody(written));
          return true;
        }
      }
      std::string_view text;
      if (auto error = context.Unescape(raw, token.size()).get(text)) {
        return SyntaxFailure(error, context);
      }
      target.Point(text);
      return true;
    }
  }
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

bool JsonRecordReader::StoreInteger(JsonValue& value, std::int32_t& target,
                                    DecodeContext& context) {
  std::int64_t number = 0;
  if (value.Raw().get_int64().get(number) == simdjson::SUCCESS) {
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
      return context.Fail("expected a 32-bit integer, got " + Token(value));
    }
    target = static_cast<std::int32_t>(number);
    return true;
  }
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
  return Checked(value, JsonFieldKind::Bool, context,
                 [&] { return SyntaxFailure(error, context); });
}

bool JsonRecordReader::OpenObject(JsonValue& value, simdjson::ondemand::object& object,
                                  DecodeContext& context) {
  simdjson::ondemand::json_type type;
  if (auto error = value.Raw().type().get(type)) {
    return SyntaxFailure(error, context);
  }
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
  if (auto error = value.Raw().get_array().get(array)) {
    return SyntaxFailure(error, context);
  }
  return true;
}

}  // namespace Corvel::Scripts::Data
