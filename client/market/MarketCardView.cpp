/*
 * Turns a card id into what the market screens draw. Callers look the id up once with Find and
 * pass the pointer on; the picture, star and name calls take null to mean an unknown card. The
 * only state kept between calls is the set of ids already logged.
 */
#include "client/market/MarketCardView.h"

#include <set>

#include "client/cards/CardManager.h"
#include "client/cards/CardPlaceholder.h"
#include "client/cards/CardResourceManager.h"
#include "platform/core/Log.h"

namespace Corvel::Scripts::Presentation::Presenter::Market {

namespace {

std::set<std::string>& LoggedMissing() {
  static std::set<std::string> ids;
  return ids;
}

}  // namespace

MarketCardView::CardPtr MarketCardView::Find(const std::string& cardId) {
  auto& catalogue = Application::Manager::CardManager::Instance();
  CardPtr card = catalogue.GetCard(cardId);
  // An empty catalogue has not arrived yet: the screen builds again when it has.
  if (!card && !catalogue.CardList()->empty() && LoggedMissing().insert(cardId).second) {
    // The insert stands last in the condition, so an id looked up while the catalogue is empty is
    // not marked and can still be logged later.
    Platform::Log::Warning("market: card " + cardId +
                           " is not in the card catalogue; it is shown with a placeholder and "
                           "its id until the catalogue has it (the next day's refresh)");
  }
  return card;
}

std::shared_ptr<Platform::Texture> MarketCardView::Picture(const CardPtr& card) {
  if (!card) {
    auto texture = Domain::CardPlaceholder::CreateTexture();
    // Compressed while the CPU copy still exists; the copy is dropped last.
    texture->Compress();
    texture->ReleaseCpuCopy();
    return texture;
  }
  return Domain::CardResourceManager::LoadTexture(*card);
}

int MarketCardView::Stars(const CardPtr& card) {
  // Rarity counts from 0, so a card of Rarity 2 shows 3 stars.
  return card ? card->Rarity() + 1 : 0;
}

std::string MarketCardView::ListName(const CardPtr& card, const std::string& cardId) {
  if (!card) return cardId;
  return card->DisplayName() + "(星" + std::to_string(Stars(card)) + ")";
}

std::string MarketCardView::WindowName(const CardPtr& card, const std::string& cardId) {
  if (!card) return cardId;
  return card->DisplayName() + " (★" + std::to_string(Stars(card)) + ")";
}

void MarketCardView::ResetForTests() {
  LoggedMissing().clear();
}

}  // namespace Corvel::Scripts::Presentation::Presenter::Market
