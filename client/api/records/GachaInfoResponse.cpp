/*
 * Binds "data" to the nested record, whose own members are listed in the table of GachaInfo.
 */
#include "client/api/records/GachaInfoResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<GachaInfoResponse>> GachaInfoResponse::Fields() {
  static constexpr JsonField<GachaInfoResponse> fields[] = {
      JsonRecordReader::Member<&GachaInfoResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
