/*
 * Binds the answer's flag to its JSON member; "status" and "message" are absent here because
 * ApiResponseBase has its own table for them.
 */
#include "client/api/records/ContainsUserResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<ContainsUserResponse>> ContainsUserResponse::Fields() {
  static constexpr JsonField<ContainsUserResponse> fields[] = {
      JsonRecordReader::Member<&ContainsUserResponse::data>("result"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
