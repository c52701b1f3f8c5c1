/*
 * Checks which part of a texture a Sprite covers, its pivot, and the refusal of rectangles that do
 * not fit or of a null texture.
 */
#include <gtest/gtest.h>

#include "platform/media/MediaError.h"
#include "platform/media/Sprite.h"

using namespace Platform;

namespace {

TEST(Sprite, CoversTheWholeTextureWithACentredPivot) {
  auto texture = Texture::Create(654, 910, PixelFormat::RGB24);
  auto sprite = Sprite::Create(texture);
  EXPECT_EQ(sprite->Texture(), texture);
  EXPECT_EQ(sprite->Rect(), (Platform::Rect{0, 0, 654, 910}));
  EXPECT_EQ(sprite->Pivot(), Vec2(0.5f, 0.5f));
}

TEST(Sprite, TakesAPartOfTheTexture) {
  auto texture = Texture::Create(100, 50);
  // The rectangle ends at 10 + 90 = 100 and 5 + 45 = 50, exactly on the texture's edges, which is
  // still allowed.
  auto sprite = Sprite::Create(texture, {10, 5, 90, 45}, {0, 1});
  EXPECT_EQ(sprite->Rect(), (Platform::Rect{10, 5, 90, 45}));
  EXPECT_EQ(sprite->Pivot(), Vec2(0, 1));
}

TEST(Sprite, RefusesRectanglesOutsideTheTexture) {
  auto texture = Texture::Create(100, 50);
  // In order: no width, negative height, negative x, one pixel too wide, and a start inside whose
  // end at 105, 55 lies outside.
  for (Platform::Rect bad :
       {Platform::Rect{0, 0, 0, 10}, Platform::Rect{0, 0, 10, -1}, Platform::Rect{-1, 0, 10, 10},
        Platform::Rect{0, 0, 101, 50}, Platform::Rect{95, 45, 10, 10}}) {
    EXPECT_THROW(Sprite(texture, bad, {0.5f, 0.5f}), MediaError)
        << bad.x << "," << bad.y << " " << bad.w << "x" << bad.h;
  }
  // The default rectangle depends on the texture's size, so null must be caught before that is
  // read.
  EXPECT_THROW(Sprite::Create(nullptr), MediaError);
}

}  // namespace
