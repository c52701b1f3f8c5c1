/*
 * Maps a card's rarity to the frame, glow and star text that screens put on their widgets. It
 * keeps no state: each call works out the look from the card it is given, and a null card is
 * treated as rarity 0.
 */
#include "client/home/CardRarityLook.h"

#include <algorithm>

namespace Corvel::Presentation {

namespace {

constexpr Platform::Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

constexpr Platform::Color kRarity[] = {Rgb(0x8a, 0x9b, 0xa8), Rgb(0x3f, 0xa3, 0x4d),
                                       Rgb(0x4f, 0x8f, 0xe0), Rgb(0xe8, 0xb9, 0x23)};
// The stars' deep tones: the frame colours are too light for a text on paper or white (gold
// gives 1.6:1); these keep 3:1 there.
constexpr Platform::Color kStars[] = {Rgb(0x64, 0x71, 0x80), Rgb(0x2e, 0x8b, 0x47),
                                      Rgb(0x2f, 0x6f, 0xd0), Rgb(0xa8, 0x7a, 0x00)};
// The last valid index of both colour tables, which must stay the same length.
constexpr int kTopRarity = 3;

}  // namespace

Platform::Color CardRarityLook::RarityColor(int rarity) {
  return rarity >= 0 && rarity <= kTopRarity ? kRarity[rarity] : kRarity[0];
}

std::string CardRarityLook::Stars(const Scripts::Data::Entity::ICard* card) {
  std::string stars;
  if (!card) return stars;
  // Clamped to 0..3 before one is added: rarity 1 gives two stars, -2 gives one and 9 gives four.
  int count = std::max(0, std::min(card->Rarity(), kTopRarity)) + 1;
  for (int i = 0; i < count; ++i) stars += "★";
  return stars;
}

void CardRarityLook::ApplyFrame(Platform::RawImage& picture,
                                const Scripts::Data::Entity::ICard* card) {
  int rarity = card ? card->Rarity() : 0;
  picture.SetBorderColor(RarityColor(rarity));
  // The width is written in both cases, so a picture reused for a lower rarity loses its earlier
  // glow.
  picture.SetGlowWidth(card && rarity >= kTopRarity ? GlowWidth : 0);
  picture.SetGlowColor(kRarity[kTopRarity]);
}

void CardRarityLook::ApplyStars(Platform::Label& stars, const Scripts::Data::Entity::ICard* card) {
  stars.SetText(Stars(card));
  int rarity = card ? card->Rarity() : 0;
  stars.SetColor(rarity >= 0 && rarity <= kTopRarity ? kStars[rarity] : kStars[0]);
}

}  // namespace Corvel::Presentation
