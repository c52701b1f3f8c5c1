// Copies of pictures at exactly their drawn size: made once a size has held for a few frames,
// reused after that, never made for a size that keeps changing, and gone with a changed size or
// with their picture. Counted through the drawer's frame statistics.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/media/Texture.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/RawImage.h"

namespace {

using namespace RenderTest;
using Platform::TextureCache;

constexpr int kStable = TextureCache::kStableFrames;

// A picture of one colour, card-sized unless told otherwise.
std::shared_ptr<Platform::Texture> Card(Rgb c, int w = 654, int h = 910) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(c.r), rgba[i + 1] = std::uint8_t(c.g), rgba[i + 2] = std::uint8_t(c.b);
    rgba[i + 3] = 255;
  }
  auto t = Platform::Texture::Create(w, h);
  t->SetPixels(rgba);
  return t;
}

class ExactSizeCopyTest : public DrawingTest {
 protected:
  Platform::RawImage* Picture(const std::shared_ptr<Platform::Texture>& texture, float x, float w,
                              float h) {
    auto* raw = Make("Picture", x, 100, w, h)->AddComponent<Platform::RawImage>();
    raw->SetTexture(texture);
    return raw;
  }
  const Platform::FrameStats& Frame() {
    renderer.Render(engine);
    return renderer.Drawer().LastFrame();
  }
  Platform::HeadlessRenderer renderer;
};

TEST_F(ExactSizeCopyTest, AStableSizeMakesOneCopyThatLaterFramesReuse) {
  auto texture = Card({200, 40, 40});
  Picture(texture, 10, 26, 38);
  Picture(texture, 60, 26, 38);  // the same picture at the same size shares the copy
  for (int i = 1; i < kStable; ++i) {
    EXPECT_EQ(Frame().exactCopiesMade, 0) << "frame " << i;
  }
  const auto& made = Frame();
  EXPECT_EQ(made.exactCopiesMade, 1);
  EXPECT_EQ(made.exactCopyDraws, 2);
  for (int i = 0; i < 10; ++i) {
    const auto& later = Frame();
    EXPECT_EQ(later.exactCopiesMade, 0);
    EXPECT_EQ(later.exactCopyDraws, 2);
    EXPECT_EQ(later.exactCopiesHeld, 1);
  }
  EXPECT_TRUE(Near(renderer.AtCanvas(70, 120), {200, 40, 40}, 1));
}

TEST_F(ExactSizeCopyTest, ThePictureShownLargeElsewhereKeepsACopyOfEachSize) {
  auto texture = Card({200, 40, 40});
  Picture(texture, 10, 26, 38);
  Picture(texture, 100, 300, 417);  // a detail window over the list
  for (int i = 0; i < kStable; ++i) Frame();
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopiesMade, 2);
  EXPECT_EQ(Frame().exactCopyDraws, 2);
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopiesHeld, 2);
  EXPECT_TRUE(Near(renderer.AtCanvas(20, 120), {200, 40, 40}, 1));
  EXPECT_TRUE(Near(renderer.AtCanvas(250, 300), {200, 40, 40}, 1));
}

TEST_F(ExactSizeCopyTest, ASizeThatChangesEveryFrameMakesNoneUntilItSettles) {
  auto* raw = Picture(Card({40, 200, 40}), 10, 20, 30);
  for (int i = 0; i < 40; ++i) {  // a tween growing the card by a pixel a frame
    Place(raw->Owner(), 10, 100, 20.0f + float(i), 30.0f + float(i) * 1.4f);
    const auto& f = Frame();
    EXPECT_EQ(f.exactCopiesMade, 0) << "frame " << i;
    EXPECT_EQ(f.exactCopiesHeld, 0) << "frame " << i;
  }
  int made = 0;
  for (int i = 0; i < kStable; ++i) made += Frame().exactCopiesMade;
  EXPECT_EQ(made, 1);
}

TEST_F(ExactSizeCopyTest, ANewSizeDropsTheOldCopy) {
  auto* raw = Picture(Card({40, 40, 200}), 10, 26, 38);
  for (int i = 0; i < kStable; ++i) Frame();
  ASSERT_EQ(renderer.Drawer().LastFrame().exactCopiesHeld, 1);
  Place(raw->Owner(), 10, 100, 60, 84);
  EXPECT_EQ(Frame().exactCopiesHeld, 0);
  for (int i = 1; i < kStable; ++i) Frame();
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopiesMade, 1);
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopiesHeld, 1);
  EXPECT_TRUE(Near(renderer.AtCanvas(60, 170), {40, 40, 200}, 1));
}

TEST_F(ExactSizeCopyTest, TheCopyGoesWithItsPictureAndNeverOutlivesItsPixels) {
  auto texture = Card({200, 40, 40});
  auto* raw = Picture(texture, 10, 26, 38);
  for (int i = 0; i < kStable; ++i) Frame();
  ASSERT_EQ(renderer.Drawer().LastFrame().exactCopiesHeld, 1);

  // New pixels in the same texture: the new picture shows at once, never the old copy.
  std::vector<std::uint8_t> blue(std::size_t(654) * 910 * 4);
  for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
  texture->SetPixels(blue);
  EXPECT_EQ(Frame().exactCopyDraws, 0);
  EXPECT_TRUE(Near(renderer.AtCanvas(20, 120), {0, 0, 255}, 1));
  for (int i = 1; i < kStable; ++i) Frame();
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, 1);
  EXPECT_TRUE(Near(renderer.AtCanvas(20, 120), {0, 0, 255}, 1));

  // The picture goes: its copies go with it at the next sweep of the cache.
  raw->SetTexture(nullptr);
  texture.reset();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopiesHeld, 0);
}

TEST_F(ExactSizeCopyTest, ReleasedPicturesGetCopiesAndEnlargedOnesNone) {
  auto released = Card({40, 200, 40});
  released->ReleaseCpuCopy();  // the renderer exists: it keeps what the copies are made from
  Picture(released, 10, 26, 38);
  Picture(Card({40, 40, 200}), 100, 150, 209);  // a thumbnail of the collection: a copy too
  // Shown larger than its pixels: drawn from the picture itself, filtered, no copy taking memory.
  Picture(Card({200, 200, 40}, 40, 40), 300, 120, 120);
  int made = 0;
  for (int i = 0; i < kStable + 5; ++i) made += Frame().exactCopiesMade;
  EXPECT_EQ(made, 2);
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, 2);
  EXPECT_TRUE(Near(renderer.AtCanvas(20, 120), {40, 200, 40}, 1));
  EXPECT_TRUE(Near(renderer.AtCanvas(170, 200), {40, 40, 200}, 1));
  EXPECT_TRUE(Near(renderer.AtCanvas(360, 160), {200, 200, 40}, 1));
}

TEST_F(ExactSizeCopyTest, CopiesShareOneBudgetAndTheLeastRecentlyDrawnMakeRoom) {
  constexpr std::size_t kCopyBytes = 26 * 38 * 4;
  renderer.Drawer().Textures().SetExactCopyBudget(3 * kCopyBytes);
  std::vector<Platform::RawImage*> pictures;
  for (int i = 0; i < 5; ++i) {
    pictures.push_back(Picture(Card({40 * i, 200, 40}), 10 + 40 * float(i), 26, 38));
  }
  // All five shown: three copies fill the budget, and none drawn in the frame is evicted for the
  // others, which are drawn from halving copies.
  for (int i = 0; i < kStable + 3; ++i) {
    const auto& f = Frame();
    EXPECT_LE(f.exactCopiesHeld, 3);
    EXPECT_LE(renderer.Drawer().Textures().ExactCopyBytes(), 3 * kCopyBytes);
  }
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Near(renderer.AtCanvas(20 + 40 * float(i), 120), {40 * i, 200, 40}, 1)) << i;
  }
  // Three scrolled away: the two left get copies, in place of the copies not drawn any more.
  for (int i = 0; i < 3; ++i) pictures[std::size_t(i)]->Owner()->SetActive(false);
  for (int i = 0; i < kStable; ++i) Frame();
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, 2);
  EXPECT_LE(renderer.Drawer().LastFrame().exactCopiesHeld, 3);
  // One shown again gets its copy back (kept, or made again in place of one not drawn).
  pictures[0]->Owner()->SetActive(true);
  for (int i = 0; i < kStable; ++i) Frame();
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, 3);
  EXPECT_LE(renderer.Drawer().Textures().ExactCopyBytes(), 3 * kCopyBytes);
}

}  // namespace
