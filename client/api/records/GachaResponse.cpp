/*
 * Binds "data" to a vector of shared pointers, so Data() copies pointers and not the holdings
 * themselves.
 */
#include "client/api/records/GachaResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<GachaResponse>> GachaResponse::Fields() {
  static constexpr JsonField<GachaResponse> fields[] = {
      JsonRecordReader::Member<&GachaResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
