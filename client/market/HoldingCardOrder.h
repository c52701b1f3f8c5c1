#pragma once
// The orders of a list of holdings. Rarity order (Rare, and Name, which lists like it): by the
// catalogue card's rarity, highest first, then by the card's id in ascending string order;
// holdings of the same card keep the server's order, and holdings whose card the catalogue does
// not know come last, by their card id. Acquisition order (Get): by the holding's UpdatedAt text,
// descending; equal texts keep the server's order.
#include <memory>
#include <vector>

#include "client/api/records/IHoldingCard.h"
#include "client/market/SortType.h"

namespace Corvel::Scripts::Domain::Market {

class HoldingCardOrder {
 public:
  using HoldingList = std::vector<std::shared_ptr<const Data::Entity::IHoldingCard>>;

  // A sorted copy; `holdings` is left as it is.
  static HoldingList Sorted(const HoldingList& holdings, Corvel::Data::Type::SortType sortType);
};

}  // namespace Corvel::Scripts::Domain::Market
