/*
 * Binds "data" to a holding card behind a shared pointer, which the member initializer creates
 * before any decoding starts.
 */
#include "client/api/records/MarketBuyItemResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<MarketBuyItemResponse>> MarketBuyItemResponse::Fields() {
  static constexpr JsonField<MarketBuyItemResponse> fields[] = {
      JsonRecordReader::Member<&MarketBuyItemResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
