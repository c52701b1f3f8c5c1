/*
 * Ties the JSON key "data" to the response's private list in one constant table, which outlives
 * the returned span.
 */
#include "client/api/records/MarketItemResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<MarketItemResponse>> MarketItemResponse::Fields() {
  static constexpr JsonField<MarketItemResponse> fields[] = {
      JsonRecordReader::Member<&MarketItemResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
