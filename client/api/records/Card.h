#pragma once
// A card of the master list as the server sends it ("cards", a gacha's line-up, a holding's
// "card"). Filled only by Decode; read through ICard.
#include <cstdint>
#include <span>
#include <string>

#include "client/api/records/ICard.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Entity {

class Card : public ICard {
 public:
  const std::string& Id() const override { return id; }
  const std::string& DisplayName() const override { return displayName; }
  const std::string& DisplayNameRuby() const override { return hiraganaRuby; }
  const std::string& AssetBundlePath() const override { return assetBundlePath; }
  const std::string& BackImagePath() const override { return backImagePath; }
  const std::string& Description() const override { return description; }
  std::int32_t UniformNumber() const override { return uniformNumber; }
  bool IsValid() const override { return isValid > 0; }
  std::int32_t Rarity() const override { return rarity; }
  const std::string& Birthday() const override { return birthday; }
  const std::string& Height() const override { return height; }
  const std::string& Weight() const override { return weight; }
  const std::string& Birthplace() const override { return birthplace; }
  const std::string& HighSchool() const override { return highSchool; }
  const std::string& University() const override { return university; }
  const std::string& Position() const override { return position; }
  const std::string& CreatedAt() const override { return createdAt; }
  const std::string& UpdatedAt() const override { return updatedAt; }

  // The JSON members, for the decoder.
  static std::span<const JsonField<Card>> Fields();

 private:
  std::string id;
  std::string displayName;
  std::string hiraganaRuby;
  std::string assetBundlePath;
  std::string backImagePath;
  std::string description;
  std::int32_t uniformNumber = 0;
  std::int32_t isValid = 0;
  std::int32_t rarity = 0;
  std::string birthday;
  std::string height;
  std::string weight;
  std::string birthplace;
  std::string highSchool;
  std::string university;
  std::string position;
  std::string createdAt;
  std::string updatedAt;
};

}  // namespace Corvel::Scripts::Data::Entity
