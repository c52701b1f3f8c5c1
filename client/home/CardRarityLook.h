#pragma once
// How a card's rarity looks on a picture (the shared look of the screens): the frame in the
// rarity colour, the gold glow of the top rarity, and the "★" count under the picture. A card
// the catalogue does not know gets the plain one-star frame and no stars.
#include <string>

#include "client/api/records/ICard.h"
#include "platform/core/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Presentation {

struct CardRarityLook {
  static constexpr float GlowWidth = 8;

  // The colour of a rarity counted from 0 (one star) to 3 (four stars); out of range: one star.
  static Platform::Color RarityColor(int rarity);
  // Rarity + 1 stars, "★★★"; empty without a card.
  static std::string Stars(const Scripts::Data::Entity::ICard* card);
  // Frame colour and glow on the picture.
  static void ApplyFrame(Platform::RawImage& picture, const Scripts::Data::Entity::ICard* card);
  // Star text and its colour (the deep tone of the rarity, for light surfaces).
  static void ApplyStars(Platform::Label& stars, const Scripts::Data::Entity::ICard* card);
};

}  // namespace Corvel::Presentation
