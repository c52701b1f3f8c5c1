/*
 * Checks the fitting of a 750 by 1334 canvas into outputs of various shapes. The table-driven test
 * compares scale and offsets with expected numbers, then sends points through ToOutput and back
 * through ToCanvas. Two further tests cover outputs where a point has no place on the canvas: the
 * bars beside it, and an output of zero size.
 */
#include <gtest/gtest.h>

#include "platform/render/Letterbox.h"

namespace {

using Platform::Letterbox;
using Platform::Vec2;

struct FitCase {
  int width, height;
  float scale, offsetX, offsetY;
};

class LetterboxFit : public testing::TestWithParam<FitCase> {};

TEST_P(LetterboxFit, ScalesUniformlyAndCentres) {
  const FitCase& c = GetParam();
  Letterbox box = Letterbox::Fit(c.width, c.height);
  EXPECT_NEAR(box.scale, c.scale, 1e-4);
  EXPECT_NEAR(box.offsetX, c.offsetX, 1e-3);
  EXPECT_NEAR(box.offsetY, c.offsetY, 1e-3);
  // Every canvas point maps back to itself, and the canvas corners land inside the output.
  for (Vec2 p : {Vec2{0, 0}, Vec2{375, 667}, Vec2{749, 1333}, Vec2{12.5f, 1000}}) {
    Vec2 back = box.ToCanvas(box.ToOutput(p));
    EXPECT_NEAR(back.x, p.x, 1e-2);
    EXPECT_NEAR(back.y, p.y, 1e-2);
  }
  Vec2 corner = box.ToOutput(Vec2{750, 1334});
  EXPECT_LE(corner.x, float(c.width) + 1e-3);
  EXPECT_LE(corner.y, float(c.height) + 1e-3);
}

// The smaller of the two ratios sets the scale, and the space left over is halved. For 375 by
// 1334, 375 / 750 gives 0.5, the canvas becomes 667 high, and (1334 - 667) / 2 gives 333.5.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LetterboxFit,
    testing::Values(FitCase{750, 1334, 1.0f, 0, 0},        // exact
                    FitCase{1500, 2668, 2.0f, 0, 0},       // high density, same shape
                    FitCase{1334, 1334, 1.0f, 292.0f, 0},  // square: bars left and right
                    FitCase{750, 2000, 1.0f, 0, 333.0f},   // tall: bars above and below
                    FitCase{375, 1334, 0.5f, 0, 333.5f},   // narrow: scaled down, bars top/bottom
                    FitCase{1920, 1080, 1080.0f / 1334.0f, (1920 - 750 * 1080.0f / 1334.0f) / 2,
                            0}));

TEST(Letterbox, PointsOnTheBarsFallOutsideTheCanvas) {
  // The bars are 292 wide here, so x 100 maps to -192 and x 1300 to 1008.
  Letterbox box = Letterbox::Fit(1334, 1334);
  Vec2 leftBar = box.ToCanvas(Vec2{100, 600});
  EXPECT_LT(leftBar.x, 0.0f);
  Vec2 rightBar = box.ToCanvas(Vec2{1300, 600});
  EXPECT_GT(rightBar.x, 750.0f);
}

TEST(Letterbox, AMinimisedOutputDrawsNothingAndMapsNowhere) {
  // With scale 0 a plain division has no usable result, so the mapping must still give a negative
  // x, which callers can tell from a canvas point.
  Letterbox box = Letterbox::Fit(0, 0);
  EXPECT_EQ(box.scale, 0.0f);
  Vec2 p = box.ToCanvas(Vec2{10, 10});
  EXPECT_LT(p.x, 0.0f);
}

}  // namespace
