/*
 * Points the key "data" at the list of Timeline records, which Data() later hands out as shared
 * ITimeline pointers.
 */
#include "client/api/records/TimelineResponse.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Response {

std::span<const JsonField<TimelineResponse>> TimelineResponse::Fields() {
  static constexpr JsonField<TimelineResponse> fields[] = {
      JsonRecordReader::Member<&TimelineResponse::data>("data"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Response
