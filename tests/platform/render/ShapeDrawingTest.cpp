// Rounded corners, borders, glows and picture frames, drawn through the software path and read
// back pixel by pixel (with a tolerance: renderers differ by a few levels).
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "platform/media/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace {

using namespace RenderTest;
using Platform::Color;
using Platform::HeadlessRenderer;

// Builds widgets in the fixture's engine, draws them with one headless renderer, then checks
// sampled canvas pixels and the drawer's tile upload counts. Pixels and frame statistics are read
// after a Render call, so a test that changes a widget must render again before reading it. The
// sample points are worked out by hand from each widget's position, radius and band widths, and
// moving a widget or changing its shape means recomputing them. The upload tests also depend on
// how many frames were drawn before and whether a colour changed between them.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBorder{217, 210, 195};
constexpr Rgb kGold{232, 185, 35};
constexpr Rgb kRed{255, 0, 0};

// Dividing by 255 maps kGold's red of 232 to about 0.91. Alpha is fixed at 1, so a translucent
// colour has to be written as a Color directly.
Color Of(Rgb c) {
  return {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f};
}

std::shared_ptr<Platform::Texture> SolidTexture(int w, int h, Rgb c) {
  auto texture = Platform::Texture::Create(w, h);
  // Four bytes per pixel. Widening before multiplying keeps the product out of int arithmetic; 654
  // x 910 needs 2,380,560 bytes.
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(c.r), rgba[i + 1] = std::uint8_t(c.g), rgba[i + 2] = std::uint8_t(c.b);
    rgba[i + 3] = 255;
  }
  texture->SetPixels(rgba);
  return texture;
}

class ShapeDrawingTest : public DrawingTest {
 protected:
  // A white panel of radius 24 with a 2-unit border at (100, 100), 400 x 300.
  Platform::Image* Panel(const char* name = "Panel", float x = 100, float y = 100) {
    auto* image = Make(name, x, y, 400, 300)->AddComponent<Platform::Image>();
    image->SetColor(Of(kWhite));
    image->SetCornerRadius(24);
    image->SetBorderWidth(2);
    image->SetBorderColor(Of(kBorder));
    return image;
  }
  // One renderer lives for a whole test, so tiles uploaded by one Render can be reused by the
  // next. Googletest builds a new fixture for each test, so upload counts never carry over between
  // tests.
  HeadlessRenderer renderer;
};

struct PixelCase {
  const char* what;
  float x, y;
  Rgb expected;
};

TEST_F(ShapeDrawingTest, APanelHasRoundCornersABorderInsideItsEdgeAndItsFillWithin) {
  Panel();
  renderer.Render(engine);
  // The top left arc is centred at (124, 124). Point (101, 101) is about 32.5 units from it,
  // beyond the radius of 24, while (112, 112) is about 17 away, inside the border's inner radius
  // of 22.
  const PixelCase cases[] = {
      {"the very corner lies outside the curve", 101, 101, kBlack},
      {"inside the corner's curve", 112, 112, kWhite},
      {"the middle", 300, 250, kWhite},
      {"left edge: the border", 100.5f, 250, kBorder},
      {"top edge: the border", 300, 101.5f, kBorder},
      {"just inside the border", 103.5f, 250, kWhite},
      {"bottom right corner outside the curve", 498.5f, 398.5f, kBlack},
      {"just outside the rectangle", 300, 400.5f, kBlack},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near(renderer.AtCanvas(c.x, c.y), c.expected)) << c.what;
}

TEST_F(ShapeDrawingTest, CurvesAreSmoothedWhileStraightEdgesStaySharp) {
  auto* image = Make("Pill", 100, 100, 400, 100)->AddComponent<Platform::Image>();
  // Half the height of 100, so the ends are half-circles and the straight edges run from x = 150
  // to 450. The edge scan below stays 10 units clear of both arcs.
  image->SetCornerRadius(50);
  renderer.Render(engine);
  // Along the left half-circle some pixels are partly covered; along the straight top edge none.
  int partial = 0;
  for (int y = 100; y < 200; ++y) {
    for (int x = 100; x < 150; ++x) {
      auto p = renderer.AtCanvas(float(x) + 0.5f, float(y) + 0.5f);
      // Black on white makes the red channel a measure of coverage. A hard-edged curve would give
      // no values between the limits.
      if (p.r > 20 && p.r < 235) ++partial;
    }
  }
  EXPECT_GT(partial, 40);
  for (int x = 160; x < 440; ++x) {
    EXPECT_TRUE(Near(renderer.AtCanvas(float(x) + 0.5f, 99.5f), kBlack)) << x;
    EXPECT_TRUE(Near(renderer.AtCanvas(float(x) + 0.5f, 100.5f), kWhite)) << x;
  }
}

TEST_F(ShapeDrawingTest, ARadiusBeyondHalfTheShorterSideMakesAPill) {
  auto* image = Make("Pill", 100, 100, 400, 40)->AddComponent<Platform::Image>();
  // Limited to half the height, the radius becomes 20 and the left arc's centre (120, 120). Point
  // (102, 102) is then about 25.5 units away, outside the curve.
  image->SetCornerRadius(500);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(300, 120), kWhite));
  EXPECT_TRUE(Near(renderer.AtCanvas(101, 120), kWhite, 40));  // the pill's round end
  EXPECT_TRUE(Near(renderer.AtCanvas(102, 102), kBlack));
}

TEST_F(ShapeDrawingTest, ARoundedFillShrinksWithItsAmount) {
  auto* bar = Make("Bar", 100, 100, 400, 40)->AddComponent<Platform::Image>();
  bar->SetCornerRadius(20);
  // Half of 400 puts the fill's end at x = 300. Its arc is centred at (280, 120), so (298, 102)
  // falls outside; merely cutting off the full bar would leave that point white.
  bar->SetFillAmount(0.5f);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(250, 120), kWhite));
  EXPECT_TRUE(Near(renderer.AtCanvas(310, 120), kBlack));
  EXPECT_TRUE(Near(renderer.AtCanvas(298, 102), kBlack));  // the fill's own rounded end
}

TEST_F(ShapeDrawingTest, APictureIsClippedToTheRoundedFrameDrawnOverIt) {
  auto* card = Make("Card", 100, 100, 164, 228)->AddComponent<Platform::RawImage>();
  // The picture is shrunk about four times each way. A single colour keeps the expected pixels
  // independent of how it is sampled.
  card->SetTexture(SolidTexture(654, 910, kRed));
  card->SetCornerRadius(12);
  card->SetBorderWidth(3);
  card->SetBorderColor(Of(kGold));
  renderer.Render(engine);
  const PixelCase cases[] = {
      {"the picture inside", 182, 214, kRed},
      {"the frame on the left edge", 101.5f, 214, kGold},
      {"the frame on the top edge", 182, 101, kGold},
      {"outside the rounded corner", 100.5f, 100.5f, kBlack},
      {"outside the bottom right corner", 263.5f, 327.5f, kBlack},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near(renderer.AtCanvas(c.x, c.y), c.expected)) << c.what;
}

TEST_F(ShapeDrawingTest, AGlowSpillsSoftlyOutsideTheWidgetAndFadesOut) {
  auto* card = Make("Card", 200, 200, 164, 228)->AddComponent<Platform::RawImage>();
  card->SetColor(Of(kRed));
  card->SetCornerRadius(12);
  card->SetGlowWidth(8);
  card->SetGlowColor(Of(kGold));
  renderer.Render(engine);
  auto near = renderer.AtCanvas(198.5f, 300);  // 1.5 units outside: strong gold
  auto far = renderer.AtCanvas(193.5f, 300);   // 6.5 units outside: faint
  // The exact falloff is left open: only strength near the edge, a drop with distance and black at
  // 10 units, past the width of 8, are required.
  EXPECT_GT(near.r, 150);
  EXPECT_GT(near.r, far.r);
  EXPECT_GT(far.r, 0);
  EXPECT_TRUE(Near(renderer.AtCanvas(190, 300), kBlack));  // beyond the glow
  EXPECT_TRUE(Near(renderer.AtCanvas(280, 300), kRed));    // the glow is behind the widget
}

TEST_F(ShapeDrawingTest, ShapesUploadOnceAndNotInSteadyFramesWhateverTheWidgetSize) {
  Panel("A", 0, 0);
  // Only the size differs from panel A, and that must not cost a second tile.
  Panel("B", 0, 400)->Owner()->MutableRect().sizeDelta = {200, 120};
  auto* plain = Make("Plain", 0, 800, 300, 88)->AddComponent<Platform::Image>();
  plain->SetCornerRadius(20);
  renderer.Render(engine);
  // The two panels share one tile; the one-colour button is a mask.
  EXPECT_EQ(renderer.Drawer().LastFrame().shapeUploads, 2);
  for (int i = 0; i < 3; ++i) {
    plain->SetColor({0.1f * float(i), 0.5f, 0.9f, 1.0f});  // a tinted mask needs no new tile
    renderer.Render(engine);
    EXPECT_EQ(renderer.Drawer().LastFrame().shapeUploads, 0);
  }
  EXPECT_EQ(renderer.Drawer().Shapes().EntryCount(), 2u);
  // After a reset both tiles have to be uploaded again, and the pixel check confirms that panel A
  // draws from the new one.
  renderer.Drawer().OnDeviceReset();
  renderer.Render(engine);
  EXPECT_EQ(renderer.Drawer().LastFrame().shapeUploads, 2);
  EXPECT_TRUE(Near(renderer.AtCanvas(200, 150), kWhite));
}

TEST_F(ShapeDrawingTest, ATintThatHoldsStillGetsATileOfItsOwnThatDrawsTheSamePixels) {
  // A one-colour pill (a tinted mask at first) with a translucent glow around it.
  auto* pill = Make("Pill", 100, 100, 250, 64)->AddComponent<Platform::Image>();
  pill->SetColor({43 / 255.0f, 77 / 255.0f, 120 / 255.0f, 1});
  pill->SetCornerRadius(32);
  pill->SetGlowWidth(8);
  pill->SetGlowColor({232 / 255.0f, 185 / 255.0f, 35 / 255.0f, 0.5f});
  // On the curve of the left end, inside, in the glow beside the straight top edge and at the
  // glow's corner.
  const float points[][2] = {{104.5f, 112.5f}, {200, 130}, {200, 96.5f}, {96.5f, 98.5f},
                             {110.5f, 104.5f}};
  auto read = [&] {
    std::vector<HeadlessRenderer::Pixel> out;
    for (const auto& p : points) out.push_back(renderer.AtCanvas(p[0], p[1]));
    return out;
  };
  renderer.Render(engine);
  const auto tinted = read();
  EXPECT_TRUE(Near(tinted[1], {43, 77, 120}, 0));
  EXPECT_GT(tinted[2].r, 0) << "the glow shows";
  // Nothing changed since the last frame; this repeat is what earns the tinted shapes their own
  // tiles.
  renderer.Render(engine);
  EXPECT_EQ(renderer.Drawer().LastFrame().shapeUploads, 2) << "the pill's and the glow's own";
  const auto baked = read();
  for (std::size_t i = 0; i < baked.size(); ++i) {
    EXPECT_TRUE(Near(baked[i], {tinted[i].r, tinted[i].g, tinted[i].b}, 2)) << "point " << i;
  }
  for (int i = 0; i < 3; ++i) {
    renderer.Render(engine);
    EXPECT_EQ(renderer.Drawer().LastFrame().shapeUploads, 0);
  }
  // A colour that changes every frame is tinted when drawn: no tile a frame.
  for (int i = 0; i < 3; ++i) {
    pill->SetColor({0.1f * float(i), 0.5f, 0.9f, 1.0f});
    renderer.Render(engine);
    EXPECT_EQ(renderer.Drawer().LastFrame().shapeUploads, 0);
    // Red goes 0, 25.5, 51; the tolerance of 1 absorbs the rounding of the half.
    EXPECT_TRUE(Near(renderer.AtCanvas(200, 130), {int(std::lround(25.5f * float(i))), 128, 230}, 1));
  }
}

TEST_F(ShapeDrawingTest, ANonInteractableButtonFadesWithEverythingOnIt) {
  auto* face = Make("Button", 100, 100, 300, 100);
  face->AddComponent<Platform::Image>()->SetColor(Of(kBlack));
  auto* child = Make("Label", 50, 25, 50, 50, face)->AddComponent<Platform::Image>();
  child->SetColor(Of(kWhite));
  auto* button = face->AddComponent<Platform::Button>();
  engine.Frame();
  button->SetInteractable(false);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(175, 150), kWhite)) << "no fading unless asked for";
  // White at 0.4 over black gives 0.4 x 255 = 102. The button's face is black too, so it adds
  // nothing to the reading.
  button->SetDisabledAlpha(0.4f);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(175, 150), Rgb{102, 102, 102}));
  button->SetInteractable(true);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(175, 150), kWhite));
}

TEST_F(ShapeDrawingTest, BoldTextCarriesMoreInkThanNormal) {
  auto* normal = Make("Normal", 0, 100, 750, 80)->AddComponent<Platform::Label>();
  normal->SetText("コイン 1234");
  normal->SetFontSize(40);
  normal->SetColor(Of(kWhite));
  auto* bold = Make("Bold", 0, 300, 750, 80)->AddComponent<Platform::Label>();
  bold->SetText("コイン 1234");
  bold->SetFontSize(40);
  bold->SetColor(Of(kWhite));
  bold->SetFontStyle(Platform::FontStyle::Bold);
  renderer.Render(engine);
  int thin = CountInk(renderer, 0, 100, 750, 80, kBlack, 128);
  int thick = CountInk(renderer, 0, 300, 750, 80, kBlack, 128);
  // Guards the ratio below, which would mean little if hardly any text were drawn.
  EXPECT_GT(thin, 100);
  // Multiplying first matters in integers, since 11 / 10 alone is 1. With 1000 thin pixels, bold
  // needs more than 1100.
  EXPECT_GT(thick, thin * 11 / 10);
}

}  // namespace
