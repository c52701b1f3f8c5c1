/*
 * Builds the one-entry table that sends the JSON member "data" to this record's data field when
 * the decoder walks the answer.
 */
#include "client/api/records/GetDistributionCardByUserResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<GetDistributionCardByUserResponse>>
GetDistributionCardByUserResponse::Fields() {
  // Static because the returned span only points at it.
  static constexpr JsonField<GetDistributionCardByUserResponse> fields[] = {
      JsonRecordReader::Member<&GetDistributionCardByUserResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
