/*
 * Pairs the JSON keys of one of the user's own listings with its members, all plain texts except
 * the integer price.
 */
#include "client/api/records/MarketByUser.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<MarketByUser>> MarketByUser::Fields() {
  using R = JsonRecordReader;
  static constexpr JsonField<MarketByUser> fields[] = {
      R::Member<&MarketByUser::marketId>("market_id"),
      R::Member<&MarketByUser::holdingCardId>("holding_card_id"),
      R::Member<&MarketByUser::price>("price"),
      R::Member<&MarketByUser::cardId>("card_id"),
      R::Member<&MarketByUser::createdAt>("created_at"),
  };
  // Valid after the return because the table is static; a local array would leave the span
  // dangling.
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
