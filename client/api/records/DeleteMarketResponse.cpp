/*
 * Binds the flag to "result", not "data"; when the answer lacks that member the flag keeps its
 * initial false.
 */
#include "client/api/records/DeleteMarketResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<DeleteMarketResponse>> DeleteMarketResponse::Fields() {
  static constexpr JsonField<DeleteMarketResponse> fields[] = {
      JsonRecordReader::Member<&DeleteMarketResponse::data>("result"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
