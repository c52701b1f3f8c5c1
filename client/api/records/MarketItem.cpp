/*
 * Pairs the JSON keys of a browse-list entry with its members. The user comes as flat texts,
 * "user_id" and "user_name", whereas Market holds a nested User record.
 */
#include "client/api/records/MarketItem.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<MarketItem>> MarketItem::Fields() {
  using R = JsonRecordReader;
  static constexpr JsonField<MarketItem> fields[] = {
      R::Member<&MarketItem::marketId>("market_id"),
      R::Member<&MarketItem::userId>("user_id"),
      R::Member<&MarketItem::userName>("user_name"),
      R::Member<&MarketItem::shortMessage>("short_message"),
      R::Member<&MarketItem::cardId>("card_id"),
      R::Member<&MarketItem::price>("price"),
  };
  // The span owns nothing; the static table outlives it.
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
