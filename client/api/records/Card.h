#pragma once
// A card of the master list as the server sends it ("cards", a gacha's line-up, a holding's
// "card"). Filled only by Decode; read through ICard. Its texts point into the answer's text
// block or the answer's body until first read (see JsonText); a card of a RecordList leaves
// keeping them to the list, a copy keeps them itself (see TextOwner).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "client/api/records/ICard.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/JsonText.h"
#include "client/api/records/TextBlock.h"
#include "client/api/records/TextOwner.h"

namespace Corvel::Scripts::Data::Entity {

class Card final : public ICard {
 public:
  const std::string& Id() const override { return id.Str(); }
  const std::string& DisplayName() const override { return displayName.Str(); }
  const std::string& DisplayNameRuby() const override { return hiraganaRuby.Str(); }
  const std::string& AssetBundlePath() const override { return assetBundlePath.Str(); }
  const std::string& BackImagePath() const override { return backImagePath.Str(); }
  const std::string& Description() const override { return description.Str(); }
  std::int32_t UniformNumber() const override { return uniformNumber; }
  bool IsValid() const override { return isValid > 0; }
  std::int32_t Rarity() const override { return rarity; }
  const std::string& Birthday() const override { return birthday.Str(); }
  const std::string& Height() const override { return height.Str(); }
  const std::string& Weight() const override { return weight.Str(); }
  const std::string& Birthplace() const override { return birthplace.Str(); }
  const std::string& HighSchool() const override { return highSchool.Str(); }
  const std::string& University() const override { return university.Str(); }
  const std::string& Position() const override { return position.Str(); }
  const std::string& CreatedAt() const override { return createdAt.Str(); }
  const std::string& UpdatedAt() const override { return updatedAt.Str(); }

  // The JSON members, and the block the texts point into, for the decoder.
  static std::span<const JsonField<Card>> Fields();
  void HoldText(std::shared_ptr<const TextBlock> block) { texts.Hold(std::move(block)); }
  void BorrowText(const TextBlock* block) { texts.Borrow(block); }

 private:
  JsonText id;
  JsonText displayName;
  JsonText hiraganaRuby;
  JsonText assetBundlePath;
  JsonText backImagePath;
  JsonText description;
  std::int32_t uniformNumber = 0;
  std::int32_t isValid = 0;
  std::int32_t rarity = 0;
  JsonText birthday;
  JsonText height;
  JsonText weight;
  JsonText birthplace;
  JsonText highSchool;
  JsonText university;
  JsonText position;
  JsonText createdAt;
  JsonText updatedAt;
  TextOwner texts;
};

}  // namespace Corvel::Scripts::Data::Entity
