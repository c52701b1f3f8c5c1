#pragma once
// A gacha series: its rates per rarity (percent texts, as shown to users), its price, the counts
// that may be drawn at once and whether it is the one free first draw of a new account.
#include <array>
#include <string>
#include <vector>

namespace Corvel::Server {

struct GachaSeries {
  std::string id;
  std::array<std::string, 4> rates;  // rarity 0..3
  int coinPerCard = 0;
  std::vector<int> counts;
  bool firstDrawOnly = false;

  // The series of a new server: "coin", "rare" and "tutorial".
  static std::vector<GachaSeries> Defaults();
};

}  // namespace Corvel::Server
