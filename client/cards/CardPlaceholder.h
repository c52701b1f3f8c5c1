#pragma once
// The picture a card shows when its cached front picture is missing or damaged: a neutral card of
// 654 × 910 pixels in the screens' paper colour with a soft player silhouette, so a screen never
// ends (or shows a black hole) because one file went bad.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/Texture.h"

namespace Corvel::Scripts::Domain {

class CardPlaceholder {
 public:
  static constexpr int Width = 654;
  static constexpr int Height = 910;

  // RGB24 pixels, drawn once on first use and shared afterwards.
  static const std::vector<std::uint8_t>& Pixels();
  // A new RGB24 texture holding the placeholder.
  static std::shared_ptr<Platform::Texture> CreateTexture();
};

}  // namespace Corvel::Scripts::Domain
