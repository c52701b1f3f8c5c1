/*
 * Binds "data" to a RecordList, from which Data() makes its list of shared cards on each call.
 */
#include "client/api/records/GetAllCardResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<GetAllCardResponse>> GetAllCardResponse::Fields() {
  static constexpr JsonField<GetAllCardResponse> fields[] = {
      JsonRecordReader::Member<&GetAllCardResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
