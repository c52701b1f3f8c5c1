/*
 * Names "version" as the only key of the record, which has no JsonBase alias and so no inherited
 * keys.
 */
#include "client/api/records/MasterResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<MasterResponse>> MasterResponse::Fields() {
  static constexpr JsonField<MasterResponse> fields[] = {
      JsonRecordReader::Member<&MasterResponse::version>("version"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
