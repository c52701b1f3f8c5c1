/*
 * Ties the JSON key "data" to the response's data member, so the generic reader can fill it.
 */
#include "client/api/records/GetHoldingCardsResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<GetHoldingCardsResponse>> GetHoldingCardsResponse::Fields() {
  // Must outlive the call: the span is a view.
  static constexpr JsonField<GetHoldingCardsResponse> fields[] = {
      JsonRecordReader::Member<&GetHoldingCardsResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
