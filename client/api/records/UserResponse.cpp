/*
 * Directs "data" into the User record, held by its concrete type so that its own field table
 * applies.
 */
#include "client/api/records/UserResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<UserResponse>> UserResponse::Fields() {
  static constexpr JsonField<UserResponse> fields[] = {
      JsonRecordReader::Member<&UserResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
