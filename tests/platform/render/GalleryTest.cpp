// The gallery screen drawn headless, checked at known points with a tolerance.
#include <gtest/gtest.h>

#include <filesystem>

#include "RenderTestSupport.h"
#include "platform/media/ImageFile.h"
#include "platform/media/Texture.h"
#include "platform/render/FocusedField.h"
#include "platform/render/headless/Screenshot.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace {

using namespace RenderTest;

constexpr Rgb kPaper{0xf4, 0xf1, 0xea};
constexpr Rgb kHeader{0x1f, 0x3a, 0x5f};
constexpr Rgb kGreen{0x4f, 0xb0, 0x6d};
constexpr Rgb kTrack{0xc9, 0xc4, 0xb8};
constexpr Rgb kViewport{0xdd, 0xd8, 0xcc};
constexpr Rgb kCell1{0xe0, 0x5a, 0x47};
constexpr Rgb kCell5{0x8e, 0x5b, 0xd1};

int CountColour(const Platform::HeadlessRenderer& r, float x, float y, float w, float h, Rgb c,
                int tolerance) {
  int n = 0;
  for (int yy = int(y); yy < int(y + h); ++yy) {
    for (int xx = int(x); xx < int(x + w); ++xx) {
      if (Close(r.AtCanvas(float(xx) + 0.5f, float(yy) + 0.5f), c, tolerance)) ++n;
    }
  }
  return n;
}

class GalleryTest : public testing::Test {
 protected:
  GalleryTest() {
    RegisterWidgets(engine.Registry());
    engine.SetScreensDirectory(CORVEL_SOURCE_DIR "/screens");
    engine.LoadScene("gallery", Platform::LoadSceneMode::Replace);
    engine.RunFrames(2);  // loaded, then laid out
    auto picture = Platform::Texture::Create(654, 910);
    std::vector<std::uint8_t> pixels(654 * 910 * 4, 255);
    picture->SetPixels(pixels);
    engine.FindObject("gallery/Gallery/CardPicture")
        ->GetComponent<Platform::RawImage>()
        ->SetTexture(picture);
    renderer.Render(engine);
  }

  Platform::Engine engine;
  Platform::HeadlessRenderer renderer;
};

TEST_F(GalleryTest, ColoursAtKnownPoints) {
  EXPECT_TRUE(Near(renderer.AtCanvas(10, 10), kHeader));
  EXPECT_TRUE(Near(renderer.AtCanvas(740, 300), kPaper));
  EXPECT_TRUE(Near(renderer.AtCanvas(30 + 500 * 0.5f, 518), kGreen));  // the 60% bar, filled
  EXPECT_TRUE(Near(renderer.AtCanvas(30 + 500 * 0.7f, 518), kTrack));  // and cut
  EXPECT_TRUE(Near(renderer.AtCanvas(95, 650), Rgb{255, 255, 255}));   // the card picture
  // The faded button: half its red over the paper.
  EXPECT_TRUE(Near(renderer.AtCanvas(480, 570), Rgb{234, 166, 153}, 4));
  // The first grid cell, placed by the grid layout inside the scroll view's padding.
  EXPECT_TRUE(Near(renderer.AtCanvas(30 + 20 + 75, 770 + 20 + 30), kCell1));
  EXPECT_TRUE(Near(renderer.AtCanvas(40, 780), kViewport));
}

TEST_F(GalleryTest, TextIsDrawnWhereExpected) {
  // The white title in the header's middle, none at the header's ends.
  EXPECT_GT(CountColour(renderer, 200, 20, 350, 80, {255, 255, 255}, 40), 200);
  EXPECT_EQ(CountColour(renderer, 0, 0, 150, 120, {255, 255, 255}, 40), 0);
  // The long text wraps onto three lines inside its rectangle and stops before the bar below.
  for (float top : {352.0f, 390.0f, 428.0f}) {
    EXPECT_GT(CountInk(renderer, 30, top, 690, 36, kPaper), 100) << "line at " << top;
  }
  EXPECT_EQ(CountInk(renderer, 30, 482, 690, 16, kPaper), 0);
  // Rich text: red and blue glyphs in the coloured line.
  EXPECT_GT(CountColour(renderer, 30, 140, 690, 60, {255, 0, 0}, 60), 30);
  EXPECT_GT(CountColour(renderer, 30, 140, 690, 60, {0x2a, 0x7d, 0xe1}, 60), 30);
  // The placeholder of the empty input field is shown.
  EXPECT_GT(CountInk(renderer, 200, 670, 300, 60, {255, 255, 255}), 100);
}

TEST_F(GalleryTest, NothingIsDrawnOutsideTheScrollViewport) {
  // The grid is taller than the viewport (770..1310): its third row would reach 1450.
  EXPECT_EQ(CountInk(renderer, 0, 1312, 750, 22, kPaper, 6), 0);
  EXPECT_EQ(CountInk(renderer, 722, 770, 28, 540, kPaper, 6), 0);
}

TEST_F(GalleryTest, DraggingScrollsTheGridAndTheClipFollows) {
  EXPECT_TRUE(Near(renderer.AtCanvas(125, 1000), kViewport));  // the gap between rows 1 and 2
  engine.Input().PointerDown({375, 1250});
  engine.Frame();
  for (float y = 1230; y >= 950; y -= 20) {
    engine.Input().PointerMove({375, y});
    engine.Frame();
  }
  engine.Input().PointerUp({375, 950});
  engine.RunFrames(2);
  renderer.Render(engine);
  // Scrolled to the end (140 units): row 2 (cell 5) now covers that point.
  EXPECT_TRUE(Near(renderer.AtCanvas(125, 1000), kCell5));
  EXPECT_EQ(CountInk(renderer, 0, 1312, 750, 22, kPaper, 6), 0);
  EXPECT_EQ(CountInk(renderer, 0, 745, 750, 20, kPaper, 6), 0);  // nothing scrolled above it
}

TEST_F(GalleryTest, TypedTextAndTheCompositionShowInTheFocusedField) {
  Platform::Rect field;
  EXPECT_FALSE(Platform::FocusedField::Find(engine, field));
  engine.Input().PointerDown({400, 700});
  engine.Input().PointerUp({400, 700});
  engine.Frame();
  ASSERT_TRUE(Platform::FocusedField::Find(engine, field));
  EXPECT_EQ(field, (Platform::Rect{190, 660, 530, 80}));  // where the IME's window goes

  engine.Input().Text("太郎");
  engine.Input().Queue({Platform::InputEvent::Kind::Composition, {}, "じろう"});
  engine.RunFrames(2);
  renderer.Render(engine);
  auto* text = engine.FindObject("gallery/Gallery/Input/Text")->GetComponent<Platform::Label>();
  EXPECT_EQ(text->Text(), "太郎じろう");
  // Dark glyphs of five characters (about 150 units at 30), the grey placeholder gone.
  EXPECT_GT(CountColour(renderer, 200, 670, 170, 60, {0x32, 0x32, 0x32}, 40), 150);
  EXPECT_FALSE(engine.FindObject("gallery/Gallery/Input/Placeholder")->ActiveSelf());

  engine.Input().Queue({Platform::InputEvent::Kind::Composition, {}, ""});
  engine.Input().Queue({Platform::InputEvent::Kind::Backspace, {}, {}});
  engine.Frame();
  EXPECT_EQ(text->Text(), "太");
}

TEST_F(GalleryTest, SteadyFramesUploadNothing) {
  for (int i = 0; i < 3; ++i) {
    engine.Frame();
    renderer.Render(engine);
    EXPECT_EQ(renderer.Drawer().LastFrame().textureUploads, 0);
    EXPECT_EQ(renderer.Drawer().LastFrame().textUploads, 0);
  }
}

TEST_F(GalleryTest, TheScreenshotFileHoldsTheDrawing) {
  auto path = std::filesystem::temp_directory_path() /
              ("corvel-gallery-" + std::to_string(::getpid()) + ".png");
  Platform::Screenshot::Capture(engine, path.string());
  auto texture = Platform::ImageFile::LoadTexture(path.string());
  ASSERT_EQ(texture->Width(), 750);
  ASSERT_EQ(texture->Height(), 1334);
  auto px = texture->Pixels();
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &px[(std::size_t(y) * 750 + std::size_t(x)) * 4];
    return Platform::HeadlessRenderer::Pixel{p[0], p[1], p[2], p[3]};
  };
  EXPECT_TRUE(Near(at(10, 10), kHeader));
  EXPECT_TRUE(Near(at(280, 518), kGreen));
  EXPECT_EQ(at(10, 10).a, 255);
  std::filesystem::remove(path);
}

}  // namespace
