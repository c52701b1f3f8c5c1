// Pictures drawn much smaller than their size come from downscaled copies: the result must stay
// close to the picture itself, at every drawn size, also after the picture's CPU copy was
// released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/media/Texture.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/RawImage.h"

namespace {

using namespace RenderTest;
using Platform::HeadlessRenderer;

constexpr int kW = 654;
constexpr int kH = 910;

// Red grows to the right, green downwards, blue is constant: any point's colour is known.
Rgb Expected(float u, float v) {
  return {int(std::lround(u * 255.0f)), int(std::lround(v * 255.0f)), 96};
}

std::shared_ptr<Platform::Texture> Gradient() {
  std::vector<std::uint8_t> rgba(std::size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      Rgb c = Expected((float(x) + 0.5f) / kW, (float(y) + 0.5f) / kH);
      std::uint8_t* p = &rgba[(std::size_t(y) * kW + std::size_t(x)) * 4];
      p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
    }
  }
  auto texture = Platform::Texture::Create(kW, kH);
  texture->SetPixels(rgba);
  return texture;
}

// The largest channel difference between the drawn picture and the picture itself, over every
// pixel inside the drawn rectangle (one pixel in from its edges).
int LargestDifference(const HeadlessRenderer& renderer, int x0, int y0, int w, int h) {
  int worst = 0;
  for (int y = y0 + 1; y < y0 + h - 1; ++y) {
    for (int x = x0 + 1; x < x0 + w - 1; ++x) {
      auto p = renderer.AtCanvas(float(x) + 0.5f, float(y) + 0.5f);
      Rgb want = Expected((float(x - x0) + 0.5f) / float(w), (float(y - y0) + 0.5f) / float(h));
      worst =
          std::max({worst, std::abs(p.r - want.r), std::abs(p.g - want.g), std::abs(p.b - want.b)});
    }
  }
  return worst;
}

struct DrawnSize {
  int w, h;
};

class ThumbnailTest : public DrawingTest, public testing::WithParamInterface<DrawnSize> {
 protected:
  HeadlessRenderer renderer;
};

// Measured on this gradient: at most 6 levels off from a halving copy scaled at draw time (at 26x38
// and 38x50; 3 at 60x84, 2 at 150x209), 4, 5 and 2 from a copy of the drawn size (26x38, 38x50,
// 60x84), where the full picture scaled directly is at most 1 off.
constexpr int kTolerance = 8;

TEST_P(ThumbnailTest, StaysCloseToThePicture) {
  auto texture = Gradient();
  const DrawnSize size = GetParam();
  Make("Picture", 10, 10, float(size.w), float(size.h))
      ->AddComponent<Platform::RawImage>()
      ->SetTexture(texture);
  renderer.Render(engine);
  EXPECT_LE(LargestDifference(renderer, 10, 10, size.w, size.h), kTolerance);

  // The copies are made at upload: a released picture still draws small, at another size too.
  texture->ReleaseCpuCopy();
  Place(engine.ActiveScene().Roots().back().get(), 10, 10, float(size.w / 2 + 8),
        float(size.h / 2 + 8));
  renderer.Render(engine);
  EXPECT_LE(LargestDifference(renderer, 10, 10, size.w / 2 + 8, size.h / 2 + 8), kTolerance);
}

// The halving copies of a 654 x 910 picture are 327 x 455, 164 x 228, 82 x 114, 41 x 57 and 21 x 29:
// every size smaller than the picture gets a copy of its own, unless it is one of them.
bool FromACopy(int w, int h) {
  for (int lw = 654, lh = 910; lw >= 16; lw = (lw + 1) / 2, lh = (lh + 1) / 2) {
    if (w == lw && h == lh) return false;
  }
  return w < 654 && h < 910;
}

// Drawn at one size for a few frames, a picture is drawn from a copy of exactly that size (a
// halving copy filtered once to that size); it must stay as close, at the sizes of the first test
// and after a release.
TEST_P(ThumbnailTest, AStableSizeIsDrawnFromACopyOfThatSize) {
  auto texture = Gradient();
  const DrawnSize size = GetParam();
  auto* picture = Make("Picture", 10, 10, float(size.w), float(size.h));
  picture->AddComponent<Platform::RawImage>()->SetTexture(texture);
  for (int i = 0; i < Platform::TextureCache::kStableFrames; ++i) renderer.Render(engine);
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, FromACopy(size.w, size.h) ? 1 : 0);
  EXPECT_LE(LargestDifference(renderer, 10, 10, size.w, size.h), kTolerance);

  texture->ReleaseCpuCopy();
  const int w = size.w / 2 + 8, h = size.h / 2 + 8;
  Place(picture, 10, 10, float(w), float(h));
  for (int i = 0; i < Platform::TextureCache::kStableFrames; ++i) renderer.Render(engine);
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, FromACopy(w, h) ? 1 : 0);
  EXPECT_LE(LargestDifference(renderer, 10, 10, w, h), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailTest,
                         testing::Values(DrawnSize{26, 38}, DrawnSize{38, 50}, DrawnSize{60, 84},
                                         DrawnSize{81, 113}, DrawnSize{150, 209},
                                         DrawnSize{327, 455}, DrawnSize{654, 910}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
