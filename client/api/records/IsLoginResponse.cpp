/*
 * Supplies the key for this response's own flag; keys not found here are looked up next in
 * ApiResponseBase, named as JsonBase.
 */
#include "client/api/records/IsLoginResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<IsLoginResponse>> IsLoginResponse::Fields() {
  static constexpr JsonField<IsLoginResponse> fields[] = {
      JsonRecordReader::Member<&IsLoginResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
