/*
 * Binds "data" to a list of shared, read-only MarketByUser records, a type that has its own table
 * of keys.
 */
#include "client/api/records/MarketByUserResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<MarketByUserResponse>> MarketByUserResponse::Fields() {
  static constexpr JsonField<MarketByUserResponse> fields[] = {
      JsonRecordReader::Member<&MarketByUserResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
