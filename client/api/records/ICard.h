#pragma once
// A card of the master list as the rest of the app sees it: read-only. Cards are handed on as
// std::shared_ptr<const ICard>; the catalogue keeps them for the whole run, so a screen may hold
// one as long as it likes.
#include <cstdint>
#include <string>

namespace Corvel::Scripts::Data::Entity {

class ICard {
 public:
  virtual ~ICard() = default;

  virtual const std::string& Id() const = 0;
  virtual const std::string& DisplayName() const = 0;
  // The reading of the name in hiragana.
  virtual const std::string& DisplayNameRuby() const = 0;
  // Relative path of the front picture on the image host and in the cache directory.
  virtual const std::string& AssetBundlePath() const = 0;
  // Relative path of the back picture; empty when the card has none.
  virtual const std::string& BackImagePath() const = 0;
  virtual const std::string& Description() const = 0;
  virtual std::int32_t UniformNumber() const = 0;
  // True when the server's validity flag is greater than 0.
  virtual bool IsValid() const = 0;
  // Counted from 0 (0 to 3); screens show Rarity() + 1 stars.
  virtual std::int32_t Rarity() const = 0;
  virtual const std::string& Birthday() const = 0;
  virtual const std::string& Height() const = 0;
  virtual const std::string& Weight() const = 0;
  virtual const std::string& Birthplace() const = 0;
  virtual const std::string& HighSchool() const = 0;
  virtual const std::string& University() const = 0;
  virtual const std::string& Position() const = 0;
  // Server timestamps: opaque text, compared only as strings.
  virtual const std::string& CreatedAt() const = 0;
  virtual const std::string& UpdatedAt() const = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
