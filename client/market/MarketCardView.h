#pragma once
// How the market screens show the card of a listing or a holding: the catalogue's card, its
// picture, its name with stars, and the thumbnail frame in its rarity's colour. A card id that
// the catalogue does not know (a card added on the server after the catalogue was fetched, or a
// catalogue that has not arrived yet) shows the placeholder picture and the id as its name, so
// the listing can still be seen, bought or withdrawn; it is logged once per id for the run.
//
// Frame thread only.
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"
#include "platform/core/GameObject.h"
#include "platform/core/Geometry.h"
#include "platform/media/Texture.h"
#include "platform/ui/RawImage.h"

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
  // Sets the thumbnail's frame to the colour of the card's rarity (the list holds one colour per
  // star count, from one star up) and gives the top rarity its glow. Leaves the frame as it is
  // when there is no colour for the card.
  static void FrameThumbnail(Platform::RawImage& image, const CardPtr& card,
                             const std::vector<Platform::Color>& rarityColors);

  // Writes the card's stars ("★" once per star) into the item's direct child "Stars", in the
  // rarity's colour, when the item has one; empty for a missing card.
  static void ShowStars(Platform::GameObject& item, const CardPtr& card,
                        const std::vector<Platform::Color>& rarityColors);

  // Forgets which missing ids were logged.
  static void ResetForTests();
};

}  // namespace Corvel::Scripts::Presentation::Presenter::Market
