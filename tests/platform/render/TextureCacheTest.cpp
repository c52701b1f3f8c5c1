// The upload cache on a real software renderer: what is uploaded when, and what survives a reset.
#include <gtest/gtest.h>

#include "platform/media/Texture.h"
#include "platform/render/TextureCache.h"

namespace {

using Platform::Texture;
using Platform::TextureCache;

// Gives each test a software renderer drawing into a 64 x 64 surface, so no window is needed. The
// tests' caches are locals and go before the renderer they were built on.
class TextureCacheTest : public testing::Test {
 protected:
  TextureCacheTest() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~TextureCacheTest() override {
    // The renderer draws into the surface, so it has to be destroyed first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // A 4 x 4 RGBA picture with 200 in its colour channels; only the alpha, every fourth byte,
  // varies.
  static std::shared_ptr<Texture> Picture(std::uint8_t alpha = 255) {
    auto t = Texture::Create(4, 4);
    std::vector<std::uint8_t> px(4 * 4 * 4, 200);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = alpha;
    t->SetPixels(px);
    return t;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST_F(TextureCacheTest, EntriesOfDeadOrChangedTexturesAreSweptAway) {
  TextureCache cache(renderer, false);
  auto kept = Picture();
  auto dropped = Picture();
  ASSERT_NE(cache.Get(kept).texture, nullptr);
  ASSERT_NE(cache.Get(dropped).texture, nullptr);
  EXPECT_EQ(cache.EntryCount(), 2u);
  dropped.reset();
  kept->SetPixels(std::vector<std::uint8_t>(4 * 4 * 4, 9));  // the old revision is stale now
  ASSERT_NE(cache.Get(kept).texture, nullptr);
  // One upload for each picture, and a third for the new pixels of the kept one.
  EXPECT_EQ(cache.TotalUploads(), 3u);
  // Stale entries go at the end of a frame, though not necessarily the next one; 30 frames are
  // enough for a sweep. Only the current revision of the kept picture is left.
  for (int i = 0; i < 30; ++i) cache.EndFrame();
  EXPECT_EQ(cache.EntryCount(), 1u);
}

// A long list releases every picture it decodes, most of them never drawn (far off screen): once
// the list is gone their copies must go too, or every visit of the list adds its pictures again.
TEST_F(TextureCacheTest, CopiesMadeAtAReleaseDieWithTheirTexture) {
  TextureCache cache(renderer, true);
  std::vector<std::shared_ptr<Texture>> list;
  for (int i = 0; i < 20; ++i) {
    list.push_back(Picture());
    list.back()->ReleaseCpuCopy();
  }
  ASSERT_NE(cache.Get(list.front()).texture, nullptr);  // one of them is drawn, the rest never
  EXPECT_EQ(cache.EntryCount(), 20u);
  for (int i = 0; i < 30; ++i) cache.EndFrame();
  EXPECT_EQ(cache.EntryCount(), 20u);  // alive: kept
  list.erase(list.begin() + 1, list.end());
  for (int i = 0; i < 30; ++i) cache.EndFrame();
  EXPECT_EQ(cache.EntryCount(), 1u);
  EXPECT_NE(cache.Get(list.front()).texture, nullptr);
  EXPECT_EQ(cache.TotalUploads(), 20u);

  Texture unshared(4, 4);  // never drawable: nothing is kept for it
  unshared.ReleaseCpuCopy();
  EXPECT_EQ(cache.EntryCount(), 1u);
}

// A single level below 255 already makes a picture not opaque, while a format without alpha is
// opaque whatever its pixels.
TEST_F(TextureCacheTest, OpacityIsKnownFromThePixels) {
  TextureCache cache(renderer, false);
  EXPECT_TRUE(cache.Get(Picture(255)).opaque);
  EXPECT_FALSE(cache.Get(Picture(254)).opaque);
  EXPECT_TRUE(cache.Get(Texture::Create(4, 4, Platform::PixelFormat::RGB24)).opaque);
}

TEST_F(TextureCacheTest, AReleasedPictureSurvivesADeviceResetOnlyWithAKeptCopy) {
  // The second argument decides whether the cache keeps its own copy of a released picture's
  // pixels. Both caches must exist before the release, since that is their last chance to get
  // them.
  TextureCache keeping(renderer, true);
  TextureCache plain(renderer, false);
  auto picture = Picture();
  picture->ReleaseCpuCopy();  // both caches upload at the release
  EXPECT_EQ(keeping.TotalUploads(), 1u);
  EXPECT_NE(keeping.Get(picture).texture, nullptr);
  EXPECT_NE(plain.Get(picture).texture, nullptr);

  keeping.OnDeviceReset();
  plain.OnDeviceReset();
  EXPECT_NE(keeping.Get(picture).texture, nullptr);
  // The second upload comes from the kept copy, as the picture itself no longer has pixels.
  EXPECT_EQ(keeping.TotalUploads(), 2u);
  EXPECT_EQ(plain.Get(picture).texture, nullptr);  // nothing left to upload from
}

TEST_F(TextureCacheTest, APictureReleasedBeforeTheCacheExistedIsNotDrawn) {
  auto picture = Picture();
  picture->ReleaseCpuCopy();
  // Keeping copies does not help here: the pixels were gone before this cache could take any.
  TextureCache late(renderer, true);
  EXPECT_EQ(late.Get(picture).texture, nullptr);
  EXPECT_EQ(late.TotalUploads(), 0u);
}

}  // namespace
