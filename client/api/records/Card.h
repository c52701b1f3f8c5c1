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
  const std::string& Id() const override { return Text(id); }
  const std::string& DisplayName() const override { return Text(displayName); }
  const std::string& DisplayNameRuby() const override { return Text(hiraganaRuby); }
  const std::string& AssetBundlePath() const override { return Text(assetBundlePath); }
  const std::string& BackImagePath() const override { return Text(backImagePath); }
  const std::string& Description() const override { return Text(description); }
  std::int32_t UniformNumber() const override { return uniformNumber; }
  bool IsValid() const override { return isValid > 0; }
  std::int32_t Rarity() const override { return rarity; }
  const std::string& Birthday() const override { return Text(birthday); }
  const std::string& Height() const override { return Text(height); }
  const std::string& Weight() const override { return Text(weight); }
  const std::string& Birthplace() const override { return Text(birthplace); }
  const std::string& HighSchool() const override { return Text(highSchool); }
  const std::string& University() const override { return Text(university); }
  const std::string& Position() const override { return Text(position); }
  const std::string& CreatedAt() const override { return Text(createdAt); }
  const std::string& UpdatedAt() const override { return Text(updatedAt); }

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

  const std::string& Text(const JsonText& text) const { return text.Str(texts.Block()); }
};

}  // namespace Corvel::Scripts::Data::Entity
