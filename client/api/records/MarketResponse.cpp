/*
 * Lists "data" as the one key this record adds to ApiResponseBase, in a static table built at
 * compile time.
 */
#include "client/api/records/MarketResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<MarketResponse>> MarketResponse::Fields() {
  static constexpr JsonField<MarketResponse> fields[] = {
      JsonRecordReader::Member<&MarketResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
