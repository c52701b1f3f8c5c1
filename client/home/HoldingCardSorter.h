#pragma once
// The two orders of a user's holdings, shared by the home carousel and the collection:
// - rarity order: the card's rarity, highest first, then the card's id in ascending text order
//   (compared as strings: "10" before "9"); holdings of the same card keep their input order.
// - acquisition order: the holding's UpdatedAt text, descending; equal texts keep input order.
// A holding whose card is not in the catalogue has no rarity and no id to sort by: it goes after
// every known card, in input order, and its card id is logged once per run.
//
// Pure apart from that log line; the input list is never reordered.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/api/records/IHoldingCard.h"
#include "client/market/SortType.h"

namespace Corvel::Scripts::Domain {

class HoldingCardSorter {
 public:
  using Holding = std::shared_ptr<const Data::Entity::IHoldingCard>;
  using HoldingList = std::vector<Holding>;
  using CardPtr = std::shared_ptr<const Data::Entity::ICard>;
  // The catalogue's card for a card id, or null.
  using CardLookup = std::function<CardPtr(const std::string&)>;

  struct Entry {
    Holding holding;
    CardPtr card;  // null when the catalogue does not know it
  };

  // The holdings in the order `type` selects (Name as Rare), each with its catalogue card.
  static std::vector<Entry> Sort(const HoldingList& holdings, Corvel::Data::Type::SortType type,
                                 const CardLookup& lookup);
  // Rarity order through the app's catalogue (CardManager).
  static std::vector<Entry> Sort(const HoldingList& holdings, Corvel::Data::Type::SortType type);

  // Forgets which missing cards were logged (a new run in the same process, as tests make).
  static void ResetForTests();
};

}  // namespace Corvel::Scripts::Domain
