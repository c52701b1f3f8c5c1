/*
 * Fixes the starting series; each one's rate texts run from rarity 0 to 3 and total 100.
 */
#include "server/GachaSeries.h"

namespace Corvel::Server {

std::vector<GachaSeries> GachaSeries::Defaults() {
  return {
      GachaSeries{"coin", {"70", "20", "8", "2"}, 10, {1, 10}, false},
      GachaSeries{"rare", {"0", "60", "30", "10"}, 0, {1, 4, 7}, false},
      GachaSeries{"tutorial", {"40", "35", "20", "5"}, 0, {7}, true},
  };
}

}  // namespace Corvel::Server
