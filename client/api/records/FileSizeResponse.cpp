/*
 * Binds "data" to a float that starts at 0, so a missing member and a real size of zero look the
 * same.
 */
#include "client/api/records/FileSizeResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<FileSizeResponse>> FileSizeResponse::Fields() {
  static constexpr JsonField<FileSizeResponse> fields[] = {
      JsonRecordReader::Member<&FileSizeResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
