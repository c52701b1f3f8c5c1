/*
 * Ties the two envelope members to their fields. The table has static storage, so the returned
 * span stays valid for the whole run.
 */
#include "client/api/records/ApiResponseBase.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<ApiResponseBase>> ApiResponseBase::Fields() {
  using R = JsonRecordReader;
  static constexpr JsonField<ApiResponseBase> fields[] = {
      R::Member<&ApiResponseBase::status>("status"),
      R::Member<&ApiResponseBase::message>("message"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
