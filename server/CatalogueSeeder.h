#pragma once
// Invents the seed catalogue of a new server: fictional players with Japanese names and hiragana
// readings, profiles, and rarities with fewer cards the rarer they are. The result depends only
// on the count, so two servers seeded with the same count have the same catalogue.
#include <string>
#include <vector>

#include "server/CardRecord.h"

namespace Corvel::Server {

class CatalogueSeeder {
 public:
  static std::vector<CardRecord> MakeCards(int count, const std::string& timestamp);
  // Cards per rarity 0..3 for a catalogue of count cards; every rarity gets at least one card.
  static std::vector<int> RarityCounts(int count);
};

}  // namespace Corvel::Server
