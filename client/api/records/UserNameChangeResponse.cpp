/*
 * Binds the key "data" to the boolean result, whose initial false stays in place unless a decoded
 * value overwrites it.
 */
#include "client/api/records/UserNameChangeResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<UserNameChangeResponse>> UserNameChangeResponse::Fields() {
  static constexpr JsonField<UserNameChangeResponse> fields[] = {
      JsonRecordReader::Member<&UserNameChangeResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
