/*
 * Binds the key "data" to the text payload; Fields() is a class member, so it may name the private
 * string.
 */
#include "client/api/records/NonceResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<NonceResponse>> NonceResponse::Fields() {
  static constexpr JsonField<NonceResponse> fields[] = {
      JsonRecordReader::Member<&NonceResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
