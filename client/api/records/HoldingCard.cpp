/*
 * Maps the snake_case keys of a holding to its private members, the nested owner and card
 * included, which the reader decodes through their own tables.
 */
#include "client/api/records/HoldingCard.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<HoldingCard>> HoldingCard::Fields() {
  using R = JsonRecordReader;
  // Order affects speed only: each lookup starts after the last match and wraps round.
  static constexpr JsonField<HoldingCard> fields[] = {
      R::Member<&HoldingCard::id>("id"),
      R::Member<&HoldingCard::userId>("user_id"),
      R::Member<&HoldingCard::cardId>("card_id"),
      R::Member<&HoldingCard::receiptId>("receipt_id"),
      R::Member<&HoldingCard::createdAt>("created_at"),
      R::Member<&HoldingCard::updatedAt>("updated_at"),
      R::Member<&HoldingCard::deletedAt>("deleted_at"),
      R::Member<&HoldingCard::user>("user"),
      R::Member<&HoldingCard::card>("card"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
