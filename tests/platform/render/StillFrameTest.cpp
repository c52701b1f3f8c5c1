// A frame that would draw exactly what the output holds sends nothing; any change on the screen,
// however small, is drawn in the frame it happens.
#include <gtest/gtest.h>

#include <functional>

#include "RenderTestSupport.h"
#include "platform/media/Texture.h"
#include "platform/render/SceneDrawer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace {

using namespace RenderTest;
using Platform::Color;
using Platform::HeadlessRenderer;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};  // the canvas behind everything

std::vector<std::uint8_t> Solid(int w, int h, Rgb c) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(c.r), rgba[i + 1] = std::uint8_t(c.g), rgba[i + 2] = std::uint8_t(c.b);
    rgba[i + 3] = 255;
  }
  return rgba;
}

class StillFrameTest : public DrawingTest {
 protected:
  StillFrameTest() {
    box = Make("Box", 0, 0, 200, 200)->AddComponent<Platform::Image>();
    box->SetColor({1, 0, 0, 1});
    picture = Platform::Texture::Create(32, 32);
    picture->SetPixels(Solid(32, 32, kRed));
    Make("Picture", 300, 0, 200, 200)->AddComponent<Platform::RawImage>()->SetTexture(picture);
    label = Make("Label", 0, 400, 600, 100)->AddComponent<Platform::Label>();
    label->SetText("コレクション");
  }

  bool Repainted() {
    renderer.Render(engine);
    return renderer.Drawer().LastFrame().repainted;
  }
  // Frames until one sends nothing (copies of drawn sizes and baked tints settle in a few).
  void Settle() {
    for (int i = 0; i < 10 && Repainted(); ++i) {
    }
    ASSERT_FALSE(Repainted()) << "a still screen is still being drawn again";
  }

  HeadlessRenderer renderer;
  Platform::Image* box = nullptr;
  std::shared_ptr<Platform::Texture> picture;
  Platform::Label* label = nullptr;
};

TEST_F(StillFrameTest, AStillScreenSendsNothingAndEveryChangeIsDrawnInItsFrame) {
  struct Change {
    const char* what;
    std::function<void()> make;
    float x, y;  // a canvas point that shows it
    Rgb shows;
  };
  const Change changes[] = {
      {"a colour", [&] { box->SetColor({0, 0, 1, 1}); }, 100, 100, kBlue},
      {"a move", [&] { Place(box->Owner(), 0, 200, 200, 200); }, 100, 300, kBlue},
      // The same texture with new pixels: every draw command may stay the same.
      {"a picture's pixels", [&] { picture->SetPixels(Solid(32, 32, kBlue)); }, 400, 100, kBlue},
      {"an object hidden", [&] { box->Owner()->SetActive(false); }, 100, 300, kBlack},
  };
  Settle();
  const int inkBefore = CountInk(renderer, 0, 400, 600, 100, kBlack);
  EXPECT_GT(inkBefore, 0);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_TRUE(Repainted());
    EXPECT_TRUE(Near(renderer.AtCanvas(c.x, c.y), c.shows));
    Settle();
    EXPECT_TRUE(Near(renderer.AtCanvas(c.x, c.y), c.shows)) << "lost while standing still";
  }
  label->SetText("ガチャ");
  EXPECT_TRUE(Repainted());
  EXPECT_NE(CountInk(renderer, 0, 400, 600, 100, kBlack), inkBefore);
}

TEST_F(StillFrameTest, WhatDisturbsTheOutputHasItDrawnAgain) {
  Settle();
  renderer.Drawer().Invalidate();
  EXPECT_TRUE(Repainted());
  EXPECT_FALSE(Repainted());
  renderer.Drawer().OnDeviceReset();
  EXPECT_TRUE(Repainted());
  EXPECT_TRUE(Near(renderer.AtCanvas(100, 100), kRed));
  EXPECT_TRUE(Near(renderer.AtCanvas(400, 100), kRed));
}

}  // namespace
