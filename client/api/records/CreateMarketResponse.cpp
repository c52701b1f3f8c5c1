/*
 * Binds "data" to the listing, whose record is created together with the response, so Data() has
 * an object even before decoding.
 */
#include "client/api/records/CreateMarketResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<CreateMarketResponse>> CreateMarketResponse::Fields() {
  static constexpr JsonField<CreateMarketResponse> fields[] = {
      JsonRecordReader::Member<&CreateMarketResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
