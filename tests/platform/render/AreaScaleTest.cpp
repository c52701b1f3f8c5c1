// The area filter behind exact-size copies: each output pixel the coverage-weighted mean of the
// source pixels under it, with transparent pixels adding no colour.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/AreaScale.h"

namespace {

using Platform::AreaScale;
using Platform::Rect;

TEST(AreaScale, EachPixelIsTheMeanOfWhatItCovers) {
  // 4 x 2 RGB: two 2 x 2 blocks, 0..30 and 100..130 in the red channel.
  const std::vector<std::uint8_t> rgb = {0,  0, 0, 10, 0, 0, 100, 0, 0, 110, 0, 0,
                                         20, 0, 0, 30, 0, 0, 120, 0, 0, 130, 0, 0};
  auto out = AreaScale(rgb.data(), 4, 2, 3, Rect{0, 0, 4, 2}, 2, 1);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], 15);
  EXPECT_EQ(out[3], 115);

  // Three pixels into two: the middle one is split between both halves.
  const std::vector<std::uint8_t> row = {0, 0, 0, 90, 0, 0, 180, 0, 0};
  out = AreaScale(row.data(), 3, 1, 3, Rect{0, 0, 3, 1}, 2, 1);
  EXPECT_EQ(out[0], 30);   // (0 + 90 / 2) / 1.5
  EXPECT_EQ(out[3], 150);  // (90 / 2 + 180) / 1.5

  // Part of the picture: only the right block.
  out = AreaScale(rgb.data(), 4, 2, 3, Rect{2, 0, 2, 2}, 1, 1);
  EXPECT_EQ(out[0], 115);
}

TEST(AreaScale, TransparentPixelsDoNotDarkenTheColour) {
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0};
  auto out = AreaScale(rgba.data(), 2, 1, 4, Rect{0, 0, 2, 1}, 1, 1);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[3], 128);
  const std::vector<std::uint8_t> clear = {9, 9, 9, 0, 9, 9, 9, 0};
  out = AreaScale(clear.data(), 2, 1, 4, Rect{0, 0, 2, 1}, 1, 1);
  EXPECT_EQ(out[3], 0);
}

}  // namespace
