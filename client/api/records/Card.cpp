/*
 * Ties each JSON member of a card to the field that receives it. The table is a compile-time
 * constant in static storage, so one copy serves all cards and the returned span never dangles.
 */
#include "client/api/records/Card.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<Card>> Card::Fields() {
  using R = JsonRecordReader;
  // The key is not always the accessor's name: "hiragana_ruby" is read through DisplayNameRuby().
  // "is_valid" arrives as a number, which IsValid() tests for being above zero, so 1 gives true
  // and 0 or -1 gives false.
  static constexpr JsonField<Card> fields[] = {
      R::Member<&Card::id>("id"),
      R::Member<&Card::displayName>("display_name"),
      R::Member<&Card::hiraganaRuby>("hiragana_ruby"),
      R::Member<&Card::assetBundlePath>("asset_bundle_path"),
      R::Member<&Card::backImagePath>("back_image_path"),
      R::Member<&Card::description>("description"),
      R::Member<&Card::uniformNumber>("uniform_number"),
      R::Member<&Card::isValid>("is_valid"),
      R::Member<&Card::rarity>("rarity"),
      R::Member<&Card::birthday>("birthday"),
      R::Member<&Card::height>("height"),
      R::Member<&Card::weight>("weight"),
      R::Member<&Card::birthplace>("birthplace"),
      R::Member<&Card::highSchool>("high_school"),
      R::Member<&Card::university>("university"),
      R::Member<&Card::position>("position"),
      R::Member<&Card::createdAt>("created_at"),
      R::Member<&Card::updatedAt>("updated_at"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
