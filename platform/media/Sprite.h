#pragma once
// A sprite: a rectangle of a texture, in texture pixels with the origin at the top-left, and a
// pivot in that rectangle's normalised units ((0.5, 0.5) is its centre). The sprite shares the
// texture; a later LoadImage on that texture may change its size under the sprite, so a renderer
// clips the rectangle to the texture's current size rather than trusting it.
#include <memory>

#include "platform/core/Geometry.h"
#include "platform/media/Texture.h"

namespace Platform {

class Sprite {
 public:
  // Throws MediaError when the texture is missing, or the rectangle is empty or reaches outside
  // the texture.
  Sprite(std::shared_ptr<Platform::Texture> texture, Platform::Rect rect, Platform::Vec2 pivot);
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Platform::Texture> texture,
                                        Platform::Rect rect, Platform::Vec2 pivot);
  // The whole texture, pivot at the centre.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Platform::Texture> texture);

  const std::shared_ptr<Platform::Texture>& Texture() const { return texture; }
  Platform::Rect Rect() const { return rect; }
  Platform::Vec2 Pivot() const { return pivot; }

 private:
  std::shared_ptr<Platform::Texture> texture;
  Platform::Rect rect;
  Platform::Vec2 pivot;
};

}  // namespace Platform
