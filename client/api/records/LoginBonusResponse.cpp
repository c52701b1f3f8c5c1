/*
 * Binds the JSON key "result" to the flag behind Data(); the market answers bind their payload to
 * "data" instead.
 */
#include "client/api/records/LoginBonusResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<LoginBonusResponse>> LoginBonusResponse::Fields() {
  static constexpr JsonField<LoginBonusResponse> fields[] = {
      JsonRecordReader::Member<&LoginBonusResponse::data>("result"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
