/*
 * Pairs four JSON keys with the private strings of a timeline line. The keys are spelled out here,
 * so renaming a member leaves the JSON format unchanged.
 */
#include "client/api/records/Timeline.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<Timeline>> Timeline::Fields() {
  using R = JsonRecordReader;
  static constexpr JsonField<Timeline> fields[] = {
      R::Member<&Timeline::message>("message"),
      R::Member<&Timeline::userName>("user_name"),
      R::Member<&Timeline::thumbnailUrl>("thumbnail_url"),
      R::Member<&Timeline::cardId>("card_id"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
