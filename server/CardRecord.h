#pragma once
// One card of the catalogue as stored in the cards table.
#include <string>

namespace Corvel::Server {

struct CardRecord {
  std::string id;
  std::string displayName;
  std::string hiraganaRuby;
  std::string assetBundlePath;
  std::string backImagePath;  // empty when the card has no back picture
  std::string description;
  int uniformNumber = 0;
  int isValid = 1;
  int rarity = 0;  // 0 to 3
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

}  // namespace Corvel::Server
