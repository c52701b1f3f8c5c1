// Drawing through the software path, checked pixel by pixel with a tolerance.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/media/PngCodec.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture.h"
#include "platform/render/SceneDrawer.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"

namespace {

using namespace RenderTest;
using Platform::Color;
using Platform::HeadlessRenderer;

// Also what the output shows where nothing was drawn, so the tests read black as "not drawn".
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

// Real PNG bytes of a picture in four quadrants: red, green / blue, white.
std::shared_ptr<Platform::Texture> QuadrantTexture(int w, int h) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      // The middle column and row belong to the right and bottom halves: at a width of 64, column
      // 31 is left and column 32 is right.
      bool right = x >= w / 2, bottom = y >= h / 2;
      Rgb c = !bottom ? (right ? Rgb{0, 255, 0} : kRed) : (right ? kWhite : kBlue);
      p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
    }
  }
  auto png = Platform::PngCodec::Encode(rgba, w, h, Platform::PixelFormat::RGBA32);
  // The 2 x 2 size is only a start. Loading has to bring in the PNG's own size, which the sprite
  // cut from (50, 50) of a 100 x 100 picture depends on.
  auto texture = Platform::Texture::Create(2, 2);
  // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value. A
  // failed load is recorded and the test goes on with the texture as it is.
  EXPECT_TRUE(texture->LoadImage(png));
  return texture;
}

// The renderer is a member of the derived class, so it is built after the engine and destroyed
// before it.
class SceneDrawerTest : public DrawingTest {
 protected:
  // Without a sprite the image is a solid rectangle of its colour; once a test sets a sprite, the
  // same colour becomes the tint, so white shows the picture unchanged. With a parent, x and y
  // count from the parent's corner.
  Platform::Image* Box(const char* name, float x, float y, float w, float h, Color c,
                       Platform::GameObject* parent = nullptr) {
    auto* image = Make(name, x, y, w, h, parent)->AddComponent<Platform::Image>();
    image->SetColor(c);
    return image;
  }
  // A list of `items` rows of 300 x 60 in a 300 x 300 viewport at (100, 100), scrolled by one row:
  // rows 1 to 5 show. Each row has a label and a blue picture of its own at its right; the first
  // one, above the view, a red box hanging 20 units into it. Returns the first frame's costs.
  Platform::FrameStats DrawList(HeadlessRenderer& r, int items) {
    auto* viewport = Make("Viewport", 100, 100, 300, 300);
    viewport->AddComponent<Platform::RectMask>();
    // The offset of -60 puts row 0 at canvas y 40 to 100, just above the view, and row 1 at 100 to
    // 160. Row 5 ends at 400, the view's lower edge.
    auto* content = Make("Content", 0, -60, 300, float(items) * 60, viewport);
    std::vector<std::uint8_t> blue(8 * 8 * 4);
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    for (int i = 0; i < items; ++i) {
      auto* row = Make("Row", 0, float(i) * 60, 300, 60, content);
      auto* label = Make("Label", 0, 0, 200, 60, row)->AddComponent<Platform::Label>();
      label->SetText("Row " + std::to_string(i));
      // A texture for each row, not one shared by them all: otherwise a single upload would serve
      // the whole list and the upload count could not tell how many rows were drawn.
      auto texture = Platform::Texture::Create(8, 8);
      texture->SetPixels(blue);
      Make("Picture", 200, 0, 100, 60, row)->AddComponent<Platform::RawImage>()->SetTexture(texture);
      // Row 0 starts at canvas y 40, so the box covers 90 to 120 and the viewport leaves 100 to
      // 120 of it. Skipping row 0 by its own rectangle alone would lose this part.
      if (i == 0) Box("Hanging", 0, 50, 100, 30, {1, 0, 0, 1}, row);
    }
    r.Render(engine);
    // Returned by value, so the figures stay valid after the renderer that produced them is gone.
    return r.Drawer().LastFrame();
  }
  HeadlessRenderer renderer;
};

TEST_F(SceneDrawerTest, ColoursLandOnTheirRectanglesWithLaterSiblingsOnTop) {
  // Back covers 100 to 300 on both axes and Front 200 to 400, so they overlap from 200 to 300.
  Box("Back", 100, 100, 200, 200, {1, 0, 0, 1});
  Box("Front", 200, 200, 200, 200, {0, 0, 1, 1});
  auto* hidden = Box("Hidden", 500, 500, 100, 100, {1, 1, 1, 1});
  hidden->Owner()->SetActive(false);
  Box("Half", 100, 600, 200, 100, {1, 1, 1, 0.5f});
  renderer.Render(engine);

  EXPECT_TRUE(Near(renderer.AtCanvas(150, 150), kRed));
  EXPECT_TRUE(Near(renderer.AtCanvas(250, 250), kBlue));  // the overlap: the later sibling
  EXPECT_TRUE(Near(renderer.AtCanvas(350, 350), kBlue));
  EXPECT_TRUE(Near(renderer.AtCanvas(99, 99), kBlack));
  EXPECT_TRUE(Near(renderer.AtCanvas(301, 150), kBlack));              // just right of the back box
  EXPECT_TRUE(Near(renderer.AtCanvas(550, 550), kBlack));              // inactive: not drawn
  EXPECT_TRUE(Near(renderer.AtCanvas(150, 650), Rgb{128, 128, 128}));  // half white over black
}

TEST_F(SceneDrawerTest, ALaterSceneDrawsOverAnEarlierOne) {
  Box("Below", 0, 0, 750, 1334, {1, 0, 0, 1});
  // Additive keeps the blank scene and its red box loaded, so there is something for the new scene
  // to cover. The frame after it lets the load finish before the object is looked up.
  engine.LoadScene("overlay", Platform::LoadSceneMode::Additive);
  engine.Frame();
  auto* top = engine.FindObject("overlay/Top");
  // This must stop the test: Make takes a null parent to mean none, so Cover would no longer
  // belong to the later scene and the blue pixel would prove nothing.
  ASSERT_NE(top, nullptr);
  Box("Cover", 300, 300, 100, 100, {0, 0, 1, 1}, top);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(350, 350), kBlue));
  // Outside the cover the earlier scene still shows: the later one adds to the picture and does
  // not clear it.
  EXPECT_TRUE(Near(renderer.AtCanvas(100, 100), kRed));
}

// One way of cutting the bar, with a sample point close to each side of the cut.
struct FillCase {
  Platform::FillMethod method;
  Platform::FillOrigin origin;
  float amount;
  // A point that must be filled and one that must not, in the 400x200 box at (100, 100).
  float inX, inY, outX, outY;
};

class FillAmount : public SceneDrawerTest, public testing::WithParamInterface<FillCase> {};

TEST_P(FillAmount, CutsThePictureFromItsOrigin) {
  const FillCase& c = GetParam();
  auto* bar = Box("Bar", 100, 100, 400, 200, {1, 1, 1, 1});
  // No quadrant of this picture is black, so a filled point differs from the background whichever
  // part of the picture it lands on.
  bar->SetSprite(Platform::Sprite::Create(QuadrantTexture(64, 64)));
  bar->SetFillMethod(c.method);
  bar->SetFillOrigin(c.origin);
  bar->SetFillAmount(c.amount);
  renderer.Render(engine);
  EXPECT_FALSE(Near(renderer.AtCanvas(c.inX, c.inY), kBlack)) << "should be filled";
  EXPECT_TRUE(Near(renderer.AtCanvas(c.outX, c.outY), kBlack)) << "should be cut";
}

// The points lie 10 units either side of the cut. A horizontal quarter of the 400 wide box is 100
// units: from the start it fills x 100 to 200, from the end 400 to 500. A vertical half of the 200
// high box fills y 100 to 200 from the start and 200 to 300 from the end.
INSTANTIATE_TEST_SUITE_P(
    Cuts, FillAmount,
    testing::Values(FillCase{Platform::FillMethod::Horizontal, Platform::FillOrigin::Start, 0.25f,
                             190, 150, 210, 150},
                    FillCase{Platform::FillMethod::Horizontal, Platform::FillOrigin::End, 0.25f,
                             410, 150, 390, 150},
                    FillCase{Platform::FillMethod::Vertical, Platform::FillOrigin::Start, 0.5f, 150,
                             190, 150, 210},
                    FillCase{Platform::FillMethod::Vertical, Platform::FillOrigin::End, 0.5f, 150,
                             210, 150, 190}));

TEST_F(SceneDrawerTest, AHorizontalFillShowsTheLeftOfThePictureNotASqueezedWhole) {
  auto* bar = Box("Bar", 100, 100, 400, 200, {1, 1, 1, 1});
  bar->SetSprite(Platform::Sprite::Create(QuadrantTexture(64, 64)));
  // Method and origin stay at their defaults, and the test counts on these being horizontal and
  // from the start. Half of 400 units puts the cut at x = 300, the middle of the picture. At x =
  // 290 the right result samples column 30 of 64, still red or blue; a whole picture squeezed into
  // the half would show green or white there.
  bar->SetFillAmount(0.5f);
  renderer.Render(engine);
  // The left half of the picture is red over blue; the green and white right half is cut away.
  EXPECT_TRUE(Near(renderer.AtCanvas(290, 150), kRed, 10));
  EXPECT_TRUE(Near(renderer.AtCanvas(290, 250), kBlue, 10));
  EXPECT_TRUE(Near(renderer.AtCanvas(310, 150), kBlack));
}

TEST_F(SceneDrawerTest, SpritesAndRawImagesShowTheirPicturesTinted) {
  auto texture = QuadrantTexture(100, 100);
  Box("Sprite", 0, 0, 200, 200, {1, 1, 1, 1})->SetSprite(Platform::Sprite::Create(texture));
  // A sprite of the bottom-right quadrant only.
  Box("Corner", 300, 0, 100, 100, {1, 1, 1, 1})
      ->SetSprite(Platform::Sprite::Create(texture, Platform::Rect{50, 50, 50, 50}, {0.5f, 0.5f}));
  auto* raw = Make("Raw", 0, 300, 200, 200)->AddComponent<Platform::RawImage>();
  raw->SetTexture(texture);
  // The tint multiplies each channel: white times (1, 0, 0) gives red, green gives black.
  raw->SetColor({1, 0, 0, 1});  // tint: only the red channel survives
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(50, 50), kRed, 6));
  EXPECT_TRUE(Near(renderer.AtCanvas(150, 50), Rgb{0, 255, 0}, 6));
  EXPECT_TRUE(Near(renderer.AtCanvas(50, 150), kBlue, 6));
  EXPECT_TRUE(Near(renderer.AtCanvas(350, 50), kWhite, 6));
  EXPECT_TRUE(Near(renderer.AtCanvas(150, 450), kRed, 6));    // white tinted red
  // Black is also the empty background, so this check means something only together with the red
  // one above, which shows that the picture was drawn.
  EXPECT_TRUE(Near(renderer.AtCanvas(150, 350), kBlack, 6));  // green tinted red
}

TEST_F(SceneDrawerTest, TranslucentPicturesAndFadedOpaqueOnesBlendWithWhatIsBelow) {
  // The paper is needed because half-transparent black over the black background would look the
  // same as nothing drawn.
  Box("White", 0, 0, 750, 1334, {1, 1, 1, 1});
  auto translucent = Platform::Texture::Create(8, 8);
  std::vector<std::uint8_t> px(8 * 8 * 4);
  // Alpha 128 of 255 covers about half, so white drops from 255 to about 127.
  for (std::size_t i = 0; i < px.size(); i += 4) px[i + 3] = 128;  // half-transparent black
  translucent->SetPixels(px);
  Box("Translucent", 0, 0, 100, 100, {1, 1, 1, 1})
      ->SetSprite(Platform::Sprite::Create(translucent));
  // An opaque picture (drawn without blending when shown at full alpha) faded by its colour.
  Box("Faded", 200, 0, 100, 100, {1, 1, 1, 0.5f})
      ->SetSprite(Platform::Sprite::Create(QuadrantTexture(8, 8)));
  // Drawn after the faded box and at full alpha, so fading one picture must not carry over to the
  // next.
  Box("Opaque", 400, 0, 100, 100, {1, 1, 1, 1})
      ->SetSprite(Platform::Sprite::Create(QuadrantTexture(8, 8)));
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(50, 50), Rgb{127, 127, 127}, 4));
  // The point is 20 units into the box. Each of the 8 picture pixels spans 12.5 units and the
  // quadrants meet at 50 units, so filtering at that seam does not reach the sample.
  EXPECT_TRUE(Near(renderer.AtCanvas(220, 20), Rgb{255, 128, 128}, 4));  // red at half over white
  EXPECT_TRUE(Near(renderer.AtCanvas(420, 20), kRed, 4));
}

TEST_F(SceneDrawerTest, NothingOfAViewportsContentIsDrawnOutsideIt) {
  auto* viewport = Make("Viewport", 100, 100, 300, 300);
  viewport->AddComponent<Platform::RectMask>();
  Box("Content", -200, -200, 1000, 1000, {0, 0, 1, 1}, viewport);
  // Nested covers canvas 350 to 750, but the outer viewport ends at 400, so only 350 to 400 may
  // show its red content.
  auto* nested = Make("Nested", 250, 250, 400, 400, viewport);
  nested->AddComponent<Platform::RectMask>();
  Box("Deep", -50, -50, 600, 600, {1, 0, 0, 1}, nested);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(110, 110), kBlue));
  EXPECT_TRUE(Near(renderer.AtCanvas(390, 390), kRed));  // inside both viewports
  // One point beyond each side of the outer viewport, then (500, 500), which is inside the nested
  // mask's own rectangle. It stays black only if the nested clip is intersected with the outer one
  // and does not replace it.
  for (auto [x, y] : {std::pair{95.0f, 200.0f},
                      {405.0f, 200.0f},
                      {200.0f, 95.0f},
                      {200.0f, 405.0f},
                      {500.0f, 500.0f}}) {
    EXPECT_TRUE(Near(renderer.AtCanvas(x, y), kBlack)) << x << "," << y;
  }
  // The nested content reaches far to the right and down, so these two areas are checked in full,
  // not at single points.
  EXPECT_EQ(CountInk(renderer, 400, 0, 350, 1334, kBlack), 0);
  EXPECT_EQ(CountInk(renderer, 0, 400, 750, 934, kBlack), 0);
}

TEST_F(SceneDrawerTest, RowsOutOfAViewportCostNothing) {
  // Both lists are measured on the first frame of a fresh renderer. A renderer that had already
  // drawn would hold uploaded textures and report lower counts, hence the separate one in the
  // inner block.
  Platform::FrameStats few, many;
  {
    Platform::HeadlessRenderer r;
    few = DrawList(r, 10);
  }
  // The loop walks the root list while destroying its objects, so it relies on the list staying
  // unchanged until the frame that follows. That frame has to run before the second list is built,
  // or the first would still be in the scene.
  for (const auto& root : engine.ActiveScene().Roots()) Platform::Destroy(root.get());
  engine.Frame();
  many = DrawList(renderer, 400);
  // Ten rows already reach past the view on both sides, so the 390 further rows must not change
  // any of these counts.
  EXPECT_EQ(many.textureUploads, few.textureUploads);
  EXPECT_EQ(many.textUploads, few.textUploads);
  EXPECT_EQ(many.drawCalls, few.drawCalls);
  EXPECT_LE(many.textUploads, 7);  // the five rows shown and the two beside them
  // The row above the view is not drawn, but what reaches from it into the view is.
  EXPECT_TRUE(Near(renderer.AtCanvas(150, 110), kRed));
  // This is the picture of row 1, the first row in view, at x 300 to 400 and y 100 to 160.
  EXPECT_TRUE(Near(renderer.AtCanvas(350, 110), kBlue));
}

TEST_F(SceneDrawerTest, ScaleShrinksAroundThePivotAndMultipliesDown) {
  auto* parent = Make("Parent", 200, 200, 200, 200);
  parent->MutableRect().pivot = {0.5f, 0.5f};
  // With the pivot in the middle, the position given by Make would now place the centre, so it is
  // set again to keep the object over 200 to 400.
  parent->MutableRect().anchoredPosition = {300, 300};  // centre at (300, 300)
  parent->MutableRect().localScale = {0.5f, 0.5f};
  auto* child = parent->AddComponent<Platform::Image>();
  child->SetColor({1, 0, 0, 1});
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(300, 300), kRed));
  // 200x200 around (300, 300) at half scale covers 250..350 on both axes.
  EXPECT_TRUE(Near(renderer.AtCanvas(255, 255), kRed));
  EXPECT_TRUE(Near(renderer.AtCanvas(345, 345), kRed));
  EXPECT_TRUE(Near(renderer.AtCanvas(245, 300), kBlack));
  EXPECT_TRUE(Near(renderer.AtCanvas(355, 300), kBlack));
  EXPECT_TRUE(Near(renderer.AtCanvas(300, 245), kBlack));
}

TEST_F(SceneDrawerTest, AlphaGroupsFadeTheirWholeSubtree) {
  Box("White", 0, 0, 750, 1334, {1, 1, 1, 1});
  auto* window = Make("Window", 100, 100, 300, 300);
  // The window draws nothing itself; its alpha has to reach the child. An opaque black panel at
  // 0.5 over white gives about 128.
  window->AddComponent<Platform::AlphaGroup>()->SetAlpha(0.5f);
  Box("Panel", 0, 0, 300, 300, {0, 0, 0, 1}, window);
  auto* gone = Make("Gone", 500, 100, 100, 100);
  gone->AddComponent<Platform::AlphaGroup>()->SetAlpha(0.0f);
  Box("Inside", 0, 0, 100, 100, {0, 0, 0, 1}, gone);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(200, 200), Rgb{128, 128, 128}));
  // At alpha 0 the black box must leave the paper untouched.
  EXPECT_TRUE(Near(renderer.AtCanvas(550, 150), kWhite));
}

TEST_F(SceneDrawerTest, TextIsDrawnInsideItsRectangleAndWrapsInIt) {
  Box("Paper", 0, 0, 750, 1334, {1, 1, 1, 1});
  auto* label = Make("Label", 100, 100, 300, 200)->AddComponent<Platform::Label>();
  label->SetColor({0, 0, 0, 1});
  // The text has 32 full-width characters of about 28 units, roughly 896 in all, so a 300 wide
  // rectangle forces it to wrap.
  label->SetFontSize(28);
  label->SetText("本日のログインボーナスとして、コインを１０枚プレゼントしました。");
  renderer.Render(engine);
  // Ink on the first and the second line, none left, right or below of the rectangle.
  EXPECT_GT(CountInk(renderer, 100, 100, 300, 40, kWhite), 150);
  // The limits on ink are low floors that show there are glyphs in the band, since exact counts
  // depend on the font.
  EXPECT_GT(CountInk(renderer, 100, 140, 300, 40, kWhite), 150);
  EXPECT_EQ(CountInk(renderer, 0, 0, 100, 1334, kWhite), 0);
  EXPECT_EQ(CountInk(renderer, 400, 0, 350, 1334, kWhite), 0);
  EXPECT_EQ(CountInk(renderer, 0, 300, 750, 1034, kWhite), 0);
}

TEST_F(SceneDrawerTest, RichTextColoursTheTaggedPartOnly) {
  auto* label = Make("Label", 100, 100, 600, 60)->AddComponent<Platform::Label>();
  label->SetColor({1, 1, 1, 1});
  // The text stands on the black background, so the dimmed pixels at glyph edges miss both
  // thresholds below and only the solid parts of strokes are counted.
  label->SetFontSize(40);
  label->SetText("白白白<color=red>赤赤赤</color>");
  renderer.Render(engine);
  int red = 0, white = 0;
  for (int y = 100; y < 160; ++y) {
    for (int x = 100; x < 700; ++x) {
      auto p = renderer.AtCanvas(float(x) + 0.5f, float(y) + 0.5f);
      if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
      if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_GT(white, 100);
}

TEST_F(SceneDrawerTest, TheCanvasIsLetterboxedIntoAnOutputOfAnotherShape) {
  HeadlessRenderer square(1334, 1334);
  // At takes output pixels, unlike AtCanvas. The scale is the smaller of 1334 / 750 and 1334 /
  // 1334, so 1, and the canvas fills columns 292 to 1041.
  Box("All", 0, 0, 750, 1334, {1, 0, 0, 1});
  square.Render(engine);
  // 750 wide at scale 1 in a 1334 square: bars of 292 pixels left and right.
  EXPECT_TRUE(Near(square.At(291, 600), kBlack));
  EXPECT_TRUE(Near(square.At(293, 600), kRed));
  EXPECT_TRUE(Near(square.At(1040, 600), kRed));
  EXPECT_TRUE(Near(square.At(1043, 600), kBlack));
  // Half the canvas size in both directions has the same shape, so there are no bars and a point
  // near the far corner is still red.
  HeadlessRenderer small(375, 667);
  small.Render(engine);
  EXPECT_TRUE(Near(small.At(370, 660), kRed));
}

TEST_F(SceneDrawerTest, SteadyFramesUploadNothingAndChangedPixelsUploadOnce) {
  auto texture = QuadrantTexture(64, 64);
  Box("Picture", 0, 0, 200, 200, {1, 1, 1, 1})->SetSprite(Platform::Sprite::Create(texture));
  auto* label = Make("Label", 0, 300, 400, 100)->AddComponent<Platform::Label>();
  label->SetText("こんにちは");
  renderer.Render(engine);
  EXPECT_EQ(renderer.Drawer().LastFrame().textureUploads, 1);
  EXPECT_EQ(renderer.Drawer().LastFrame().textUploads, 1);
  for (int i = 0; i < 5; ++i) {
    // Nothing changes between these frames, so what the first one uploaded has to serve them all.
    renderer.Render(engine);
    EXPECT_EQ(renderer.Drawer().LastFrame().textureUploads, 0);
    EXPECT_EQ(renderer.Drawer().LastFrame().textUploads, 0);
  }
  // New pixels in the same texture: one upload, and the new picture is what is drawn.
  std::vector<std::uint8_t> blue(64 * 64 * 4);
  for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
  texture->SetPixels(blue);
  Color faded = label->Color();
  // Only alpha changes; the colour is read from the label first so that red, green and blue stay
  // the same.
  faded.a = 0.5f;
  label->SetColor(faded);  // alpha alone: no new text texture
  renderer.Render(engine);
  // The statistics cover the last frame alone, so this 1 is the new upload and does not include
  // the one from the first frame.
  EXPECT_EQ(renderer.Drawer().LastFrame().textureUploads, 1);
  EXPECT_EQ(renderer.Drawer().LastFrame().textUploads, 0);
  EXPECT_TRUE(Near(renderer.AtCanvas(50, 50), kBlue));
}

TEST_F(SceneDrawerTest, APictureReleasedBeforeItsFirstFrameIsStillDrawn) {
  auto texture = QuadrantTexture(64, 64);
  // The release must come after the renderer is built and before the first Render: the pixels are
  // then no longer in the texture when it is first drawn, and the picture depends on what the
  // renderer took.
  texture->ReleaseCpuCopy();  // the renderer exists: it takes the pixels at the release
  Box("Picture", 0, 0, 200, 200, {1, 1, 1, 1})->SetSprite(Platform::Sprite::Create(texture));
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(50, 50), kRed, 6));
}

TEST_F(SceneDrawerTest, AfterADeviceResetPicturesAreUploadedAgain) {
  // This texture keeps its own pixels, since ReleaseCpuCopy is not called, so they can be sent a
  // second time.
  auto readable = QuadrantTexture(64, 64);
  Box("Readable", 0, 0, 200, 200, {1, 1, 1, 1})->SetSprite(Platform::Sprite::Create(readable));
  renderer.Render(engine);
  renderer.Drawer().OnDeviceReset();
  renderer.Render(engine);
  // Without the reset a second frame of an unchanged picture uploads nothing, so the 1 shows that
  // the reset discarded the earlier upload.
  EXPECT_EQ(renderer.Drawer().LastFrame().textureUploads, 1);
  EXPECT_TRUE(Near(renderer.AtCanvas(50, 50), kRed, 6));
}

}  // namespace
