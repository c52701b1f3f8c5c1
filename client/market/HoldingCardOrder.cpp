/*
 * Returns a sorted copy of a holdings list and leaves the input alone. SortType::Get puts the
 * latest update first; any other type sorts by rarity, highest first, then by id. Both sorts are
 * stable, so ties keep their input order.
 */
#include "client/market/HoldingCardOrder.h"

#include <algorithm>
#include <string>

#include "client/cards/CardManager.h"

namespace Corvel::Scripts::Domain::Market {

HoldingCardOrder::HoldingList HoldingCardOrder::Sorted(const HoldingList& holdings,
                                                       Corvel::Data::Type::SortType sortType) {
  HoldingList sorted = holdings;
  if (sortType == Corvel::Data::Type::SortType::Get) {
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->UpdatedAt() > b->UpdatedAt(); });
    return sorted;
  }
  struct Keyed {
    int rarity;
    std::string id;
    std::shared_ptr<const Data::Entity::IHoldingCard> holding;
  };
  const auto& catalogue = Application::Manager::CardManager::Instance();
  std::vector<Keyed> keyed;
  keyed.reserve(sorted.size());
  for (const auto& holding : sorted) {
    auto card = catalogue.GetCard(holding->CardId());
    // A card missing from the catalogue gets rarity -1: rarities 3, missing, 5 come out as 5, 3,
    // missing.
    keyed.push_back({card ? card->Rarity() : -1, card ? card->Id() : holding->CardId(), holding});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.rarity != b.rarity) return a.rarity > b.rarity;
    // Ids compare as text, so "10" comes before "9".
    return a.id < b.id;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) sorted[i] = std::move(keyed[i].holding);
  return sorted;
}

}  // namespace Corvel::Scripts::Domain::Market
