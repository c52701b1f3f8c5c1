#pragma once
// The JSON shape a record member expects. The reader checks the JSON type of a member against its
// kind before converting it, so a wrong type is reported the same way for every record.

namespace Corvel::Scripts::Data {

enum class JsonFieldKind {
  Text,        // JSON string
  Integer,     // JSON number without fraction or exponent, within 32 bits
  Float,       // any JSON number within the range of a 32-bit float
  Bool,        // JSON true or false
  Record,      // JSON object decoded through the member type's own field table
  RecordList,  // JSON array of such objects
};

// How a kind is named in an error text ("expected an integer, got a string").
const char* JsonFieldKindName(JsonFieldKind kind);

}  // namespace Corvel::Scripts::Data
