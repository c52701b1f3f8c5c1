/*
 * Ties a gacha's rates and line-up to their fields. The rates are kept as the text received, so a
 * caller must parse them before calculating.
 */
#include "client/api/records/GachaInfo.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<GachaInfo>> GachaInfo::Fields() {
  using R = JsonRecordReader;
  static constexpr JsonField<GachaInfo> fields[] = {
      R::Member<&GachaInfo::rate1>("rate1"), R::Member<&GachaInfo::rate2>("rate2"),
      R::Member<&GachaInfo::rate3>("rate3"), R::Member<&GachaInfo::rate4>("rate4"),
      R::Member<&GachaInfo::cards>("cards"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
