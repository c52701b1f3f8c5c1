/*
 * Pairs the JSON keys of a listing with the members they fill, the user and the holding card being
 * nested records.
 */
#include "client/api/records/Market.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<Market>> Market::Fields() {
  using R = JsonRecordReader;
  // "is_sold" fills an integer, which IsSold() compares with zero: 1 reads as sold, 0 as not sold.
  static constexpr JsonField<Market> fields[] = {
      R::Member<&Market::id>("id"),
      R::Member<&Market::disposalUserId>("disposal_user_id"),
      R::Member<&Market::disposalUser>("disposal_user"),
      R::Member<&Market::purchaseUserId>("purchase_user_id"),
      R::Member<&Market::disposalDistributionCardId>("disposal_distribution_card_id"),
      R::Member<&Market::disposalHoldingCard>("disposalHoldingCard"),
      R::Member<&Market::price>("price"),
      R::Member<&Market::isSold>("is_sold"),
      R::Member<&Market::createdAt>("created_at"),
      R::Member<&Market::updatedAt>("updated_at"),
  };
  // The span only points at the table, which must therefore stay static.
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
