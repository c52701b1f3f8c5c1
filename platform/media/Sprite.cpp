/*
 * Builds sprites, each a rectangle of a shared texture plus a pivot. Both Create overloads end in
 * the constructor, which does the checking.
 */
#include "platform/media/Sprite.h"

#include <fmt/format.h>

#include "platform/media/MediaError.h"

namespace Platform {

Sprite::Sprite(std::shared_ptr<Platform::Texture> texture_, Platform::Rect rect_,
               Platform::Vec2 pivot_)
    : texture(std::move(texture_)), rect(rect_), pivot(pivot_) {
  if (!texture) throw MediaError("Sprite needs a texture, got none");
  const float width = static_cast<float>(texture->Width());
  const float height = static_cast<float>(texture->Height());
  // Written as a negated "all good" test so that NaN fails too. On a texture 100 wide, x = 60 with
  // w = 40 fits exactly, while w = 41 throws.
  if (!(rect.w > 0 && rect.h > 0 && rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= width &&
        rect.y + rect.h <= height)) {
    throw MediaError(fmt::format(
        "Sprite rectangle ({}, {}, {}x{}) must be non-empty and lie inside the {}x{} texture",
        rect.x, rect.y, rect.w, rect.h, texture->Width(), texture->Height()));
  }
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Platform::Texture> texture,
                                       Platform::Rect rect, Platform::Vec2 pivot) {
  return std::make_shared<Sprite>(std::move(texture), rect, pivot);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Platform::Texture> texture) {
  // The constructor's own check would come too late, as the size is read on the next line.
  if (!texture) throw MediaError("Sprite needs a texture, got none");
  Platform::Rect whole{0, 0, static_cast<float>(texture->Width()),
                       static_cast<float>(texture->Height())};
  // The pivot is (0.5, 0.5). The texture may be moved away now because its size has already been
  // read.
  return Create(std::move(texture), whole, Platform::Vec2(0.5f, 0.5f));
}

}  // namespace Platform
