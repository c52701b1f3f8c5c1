// Pictures with rounded corners and a border (the card thumbnails) drawn small come from the
// texture cache's downscaled copies like plain pictures: a copy of exactly the size the picture is
// laid over inside the border once that size has held for a few frames, else a halving copy. The
// corners, border and glow must not change with the copy, and the inside must stay close to the
// picture shrunk properly (not to single pixels sampled from it, which shimmer).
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
using Platform::Color;
using Platform::HeadlessRenderer;

constexpr int kW = 654;
constexpr int kH = 910;
constexpr int kStable = Platform::TextureCache::kStableFrames;
constexpr int kRadius = 12;
constexpr int kBorder = 3;
// The picture is laid over the widget less this many pixels on each side (half the band).
constexpr int kUnder = kBorder / 2;

// Red grows to the right and green downwards; blue alternates between 56 and 136 from one column
// and one row to the next around 96, so that any shrinking that averages shows a flat 96 while a
// picture sampled pixel by pixel shows stripes 40 levels off.
Rgb Smooth(float u, float v) {
  return {int(std::lround(u * 255.0f)), int(std::lround(v * 255.0f)), 96};
}

std::shared_ptr<Platform::Texture> StripedCard() {
  std::vector<std::uint8_t> rgba(std::size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      Rgb c = Smooth((float(x) + 0.5f) / kW, (float(y) + 0.5f) / kH);
      c.b += (x % 2 ? 20 : -20) + (y % 2 ? 20 : -20);
      std::uint8_t* p = &rgba[(std::size_t(y) * kW + std::size_t(x)) * 4];
      p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
    }
  }
  auto texture = Platform::Texture::Create(kW, kH);
  texture->SetPixels(rgba);
  return texture;
}

std::shared_ptr<Platform::Texture> Solid(int w, int h, Rgb c) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(c.r), rgba[i + 1] = std::uint8_t(c.g), rgba[i + 2] = std::uint8_t(c.b);
    rgba[i + 3] = 255;
  }
  auto texture = Platform::Texture::Create(w, h);
  texture->SetPixels(rgba);
  return texture;
}

struct Thumb {
  int w, h;
};

class ShapedThumbnailTest : public DrawingTest, public testing::WithParamInterface<Thumb> {
 protected:
  Platform::RawImage* Card(const std::shared_ptr<Platform::Texture>& texture, float x, float y,
                           const Thumb& size, bool glow = false) {
    auto* raw = Make("Card", x, y, float(size.w), float(size.h))->AddComponent<Platform::RawImage>();
    raw->SetTexture(texture);
    raw->SetCornerRadius(kRadius);
    raw->SetBorderWidth(kBorder);
    raw->SetBorderColor(Color{232 / 255.0f, 185 / 255.0f, 35 / 255.0f, 1});
    if (glow) {
      raw->SetGlowWidth(8);
      raw->SetGlowColor(Color{1, 0.85f, 0.3f, 1});
    }
    return raw;
  }
  const Platform::FrameStats& Frame() {
    renderer.Render(engine);
    return renderer.Drawer().LastFrame();
  }
  // The largest channel difference between the inside of a card drawn at (x0, y0) and the smooth
  // picture, over every pixel clear of the band and of the rounded corners.
  int LargestDifference(int x0, int y0, const Thumb& size) const {
    const int w = size.w - 2 * kUnder, h = size.h - 2 * kUnder;
    const int margin = kBorder + 1, corner = kRadius + 2;
    int worst = 0;
    for (int y = y0 + margin; y < y0 + size.h - margin; ++y) {
      for (int x = x0 + margin; x < x0 + size.w - margin; ++x) {
        const bool nearX = x < x0 + corner || x >= x0 + size.w - corner;
        const bool nearY = y < y0 + corner || y >= y0 + size.h - corner;
        if (nearX && nearY) continue;
        auto p = renderer.AtCanvas(float(x) + 0.5f, float(y) + 0.5f);
        Rgb want = Smooth((float(x - x0 - kUnder) + 0.5f) / float(w),
                          (float(y - y0 - kUnder) + 0.5f) / float(h));
        worst = std::max(
            {worst, std::abs(p.r - want.r), std::abs(p.g - want.g), std::abs(p.b - want.b)});
      }
    }
    return worst;
  }
  HeadlessRenderer renderer;
};

// As close as a plain picture drawn from the same copies (ThumbnailTest); sampling the full
// picture pixel by pixel is 40 off on the stripes.
constexpr int kTolerance = 8;

TEST_P(ShapedThumbnailTest, IsDrawnFromADownscaledCopyAndStaysCloseToThePicture) {
  const Thumb size = GetParam();
  auto texture = StripedCard();
  auto* card = Card(texture, 20, 20, size);
  for (int i = 1; i < kStable; ++i) EXPECT_EQ(Frame().exactCopyDraws, 0) << "frame " << i;
  const auto& steady = Frame();
  EXPECT_EQ(steady.exactCopiesMade, 1);
  EXPECT_EQ(steady.exactCopyDraws, 1);
  EXPECT_LE(LargestDifference(20, 20, size), kTolerance);
  for (int i = 0; i < 5; ++i) {
    const auto& later = Frame();
    EXPECT_EQ(later.exactCopiesMade, 0);
    EXPECT_EQ(later.exactCopyDraws, 1);
    EXPECT_EQ(later.exactCopiesHeld, 1);
  }

  // Released, the picture still draws, and still gets a copy at a new small size.
  texture->ReleaseCpuCopy();
  const Thumb smaller{size.w / 2, size.h / 2};
  Place(card->Owner(), 20, 20, float(smaller.w), float(smaller.h));
  EXPECT_EQ(Frame().exactCopiesHeld, 0);
  for (int i = 1; i < kStable; ++i) Frame();
  EXPECT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, 1);
  EXPECT_LE(LargestDifference(20, 20, smaller), kTolerance);
}

// The corners, the band and the glow are the same pixels whichever copy the inside comes from: a
// large card picture of one colour, drawn from its copies, looks exactly like a picture of that
// colour with exactly the size it is laid over (drawn as it is).
TEST_P(ShapedThumbnailTest, CornersBorderAndGlowStayAsTheyWere) {
  const Thumb size = GetParam();
  const Rgb red{200, 30, 40};
  auto* large = Card(Solid(kW, kH, red), 20, 20, size, true);
  auto* small =
      Card(Solid(size.w - 2 * kUnder, size.h - 2 * kUnder, red), 400, 20, size, true);
  auto differing = [&] {
    int count = 0;
    for (int y = 20 - 10; y < 20 + size.h + 10; ++y) {
      for (int x = -10; x < size.w + 10; ++x) {
        auto a = renderer.AtCanvas(float(20 + x) + 0.5f, float(y) + 0.5f);
        auto b = renderer.AtCanvas(float(400 + x) + 0.5f, float(y) + 0.5f);
        if (a.r != b.r || a.g != b.g || a.b != b.b) ++count;
      }
    }
    return count;
  };
  for (int i = 0; i < kStable; ++i) Frame();
  ASSERT_EQ(renderer.Drawer().LastFrame().exactCopyDraws, 1);
  EXPECT_EQ(differing(), 0);
  // The very corner shows the glow, not the picture; the band is gold on the edges.
  EXPECT_FALSE(Near(renderer.AtCanvas(20.5f, 20.5f), red, 40));
  EXPECT_TRUE(Near(renderer.AtCanvas(21.5f, 20.0f + float(size.h) / 2), {232, 185, 35}));
  EXPECT_TRUE(Near(renderer.AtCanvas(20.0f + float(size.w) / 2, 20.0f + float(size.h) / 2), red));
  // Tinted (a pressed button darkens its picture): the tint applies once, everywhere.
  for (auto* card : {large, small}) card->SetColor(Color{0.6f, 0.7f, 0.8f, 1});
  EXPECT_EQ(Frame().exactCopyDraws, 1);
  EXPECT_EQ(differing(), 0);
  EXPECT_TRUE(Near(renderer.AtCanvas(20.0f + float(size.w) / 2, 20.0f + float(size.h) / 2),
                   {120, 21, 32}));
  // Inside the band's arc, where the corner is drawn as a polygon.
  EXPECT_TRUE(Near(renderer.AtCanvas(26.5f, 26.5f), {120, 21, 32}));
}

// Without a glow the rounded corners let the background through.
TEST_P(ShapedThumbnailTest, RoundedCornersStayTransparent) {
  const Thumb size = GetParam();
  Card(StripedCard(), 20, 20, size);
  for (int i = 0; i < kStable; ++i) Frame();
  const float right = 20.0f + float(size.w) - 0.5f, bottom = 20.0f + float(size.h) - 0.5f;
  for (auto [x, y] : {std::pair{20.5f, 20.5f}, {right, 20.5f}, {20.5f, bottom}, {right, bottom}}) {
    EXPECT_TRUE(Near(renderer.AtCanvas(x, y), {0, 0, 0}, 0)) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShapedThumbnailTest,
                         testing::Values(Thumb{60, 84}, Thumb{80, 112}, Thumb{164, 228}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" +
                                  std::to_string(info.param.h);
                         });

}  // namespace
