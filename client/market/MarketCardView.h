#pragma once
// How the market screens show the card of a listing or a holding: the catalogue's card, its
// picture and its name with stars (the frame and the stars under a picture are the shared
// CardRarityLook). A card id that
// the catalogue does not know (a card added on the server after the catalogue was fetched, or a
// catalogue that has not arrived yet) shows the placeholder picture and the id as its name, so
// the listing can still be seen, bought or withdrawn; it is logged once per id for the run.
//
// Frame thread only.
#include <memory>
#include <string>

#include "client/api/records/ICard.h"
#include "platform/media/Texture.h"

namespace Corvel::Scripts::Presentation::Presenter::Market {

class MarketCardView {
 public:
  using CardPtr = std::shared_ptr<const Data::Entity::ICard>;

  // The catalogue's card with this id, or null (logged once per id).
  static CardPtr Find(const std::string& cardId);
  // The card's front picture; the placeholder for a missing card.
  static std::shared_ptr<Platform::Texture> Picture(const CardPtr& card);
  // "X(星3)" for a three-star card named X, as the market list writes it; the id when missing.
  static std::string ListName(const CardPtr& card, const std::string& cardId);
  // "X (★3)", as the purchase window writes it; the id when missing.
  static std::string WindowName(const CardPtr& card, const std::string& cardId);
  // The number of stars shown: Rarity + 1; 0 for a missing card.
  static int Stars(const CardPtr& card);
  // Forgets which missing ids were logged.
  static void ResetForTests();
};

}  // namespace Corvel::Scripts::Presentation::Presenter::Market
