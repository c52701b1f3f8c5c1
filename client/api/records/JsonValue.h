#pragma once
// One JSON value under the reader's cursor. Record headers only forward-declare this type so that
// they stay free of the large simdjson header; the reader and the field tables (in the records'
// .cpp files) see the definition. The wrapped value points into the parser's buffers and is valid
// only during one Decode call.
#include <simdjson.h>

namespace Corvel::Scripts::Data {

class JsonValue {
 public:
  explicit JsonValue(simdjson::ondemand::value& value) : value(value) {}

  simdjson::ondemand::value& Raw() { return value; }

 private:
  simdjson::ondemand::value& value;
};

}  // namespace Corvel::Scripts::Data
