/*
 * Pairs each non-null holding with its catalogue card and sorts the pairs by one of two
 * comparisons. The two-argument Sort builds an id index from the card manager and passes it as the
 * lookup to the three-argument one, which does the pairing, the logging and the sorting. The set
 * of ids already logged is shared by all calls in the process until ResetForTests empties it.
 */
#include "client/home/HoldingCardSorter.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "client/cards/CardManager.h"
#include "platform/core/Log.h"

namespace Corvel::Scripts::Domain {

using Corvel::Data::Type::SortType;

namespace {

// A function-local static, so the set is built on first use and then keeps its ids from one Sort
// call to the next.
std::unordered_set<std::string>& LoggedMissing() {
  static std::unordered_set<std::string> logged;
  return logged;
}

}  // namespace

std::vector<HoldingCardSorter::Entry> HoldingCardSorter::Sort(const HoldingList& holdings,
                                                              SortType type,
                                                              const CardLookup& lookup) {
  std::vector<Entry> entries;
  entries.reserve(holdings.size());
  for (const Holding& holding : holdings) {
    if (!holding) continue;
    CardPtr card = lookup ? lookup(holding->CardId()) : nullptr;
    // insert().second is true only for an id new to the set, so a missing card held three times
    // gives one warning. The test of card comes first, which keeps known ids out of the set.
    if (!card && LoggedMissing().insert(holding->CardId()).second) {
      Platform::Log::Warning("card " + holding->CardId() +
                             " of a holding is not in the card catalogue: it is listed last, with "
                             "a placeholder picture and no stars");
    }
    entries.push_back({holding, std::move(card)});
  }
  if (type == SortType::Get) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.holding->UpdatedAt() > b.holding->UpdatedAt();
    });
    return entries;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // If one card is missing, the known one goes first. If both are missing, neither counts as
    // smaller, so the stable sort leaves them in input order. Past this line both pointers can be
    // dereferenced.
    if (!a.card || !b.card) return a.card && !b.card;
    if (a.card->Rarity() != b.card->Rarity()) return a.card->Rarity() > b.card->Rarity();
    return a.card->Id() < b.card->Id();
  });
  return entries;
}

std::vector<HoldingCardSorter::Entry> HoldingCardSorter::Sort(const HoldingList& holdings,
                                                              SortType type) {
  // One index for the whole list: looking each holding up by a scan of the catalogue would cost
  // holdings x cards comparisons.
  std::unordered_map<std::string, CardPtr> index;
  // Without a card list the index stays empty, and each holding is then paired with a null card.
  if (auto cards = Application::Manager::CardManager::Instance().CardList()) {
    index.reserve(cards->size());
    for (const CardPtr& card : *cards) {
      if (card) index.emplace(card->Id(), card);  // the first card of an id wins, as in GetCard
    }
  }
  // The lookup borrows the local index by reference, which holds because the called Sort is done
  // with it before returning.
  return Sort(holdings, type, [&index](const std::string& id) -> CardPtr {
    auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
  });
}

void HoldingCardSorter::ResetForTests() { LoggedMissing().clear(); }

}  // namespace Corvel::Scripts::Domain
