// A window lifted above every scene (TopLayer) in a screen loaded before the header and footer:
// its backdrop dims them too and takes the taps that would reach the footer, and a small close
// cross takes taps over its whole touch area.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/ui/Button.h"

namespace {

using namespace RenderTest;

class TopLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterWidgets(engine.Registry());
    engine.SetScreensDirectory(CORVEL_SOURCE_DIR "/tests/platform/render/screens");
    engine.LoadScene("lifted_screen", Platform::LoadSceneMode::Replace);
    engine.Frame();
    engine.LoadScene("lifted_frame", Platform::LoadSceneMode::Additive);
    engine.Frame();
    engine.Frame();
    ASSERT_TRUE(engine.FindObject("lifted_frame/Footer"));
    Count("lifted_frame/Footer", footerTaps);
    Count("lifted_screen/Canvas/Window/Backdrop", backdropTaps);
    Count("lifted_screen/Canvas/Window/Panel/Close", closeTaps);
  }

  void Count(const char* path, int& counter) {
    engine.FindObject(path)->GetComponent<Platform::Button>()->onClick.Connect(
        [&counter] { ++counter; });
  }
  void Tap(Platform::Vec2 p) {
    engine.Input().PointerDown(p);
    engine.Input().PointerUp(p);
    engine.Frame();
  }

  Platform::Engine engine;
  Platform::HeadlessRenderer renderer;
  int footerTaps = 0, backdropTaps = 0, closeTaps = 0;
};

TEST_F(TopLayerTest, ALiftedWindowDimsTheWholeCanvasHeaderAndFooterIncluded) {
  renderer.Render(engine);
  // Navy #1f3a5f and paper #f4f1ea under black at 50 %.
  EXPECT_TRUE(Near(renderer.AtCanvas(10, 10), {15, 29, 47}, 4));
  EXPECT_TRUE(Near(renderer.AtCanvas(10, 1300), {15, 29, 47}, 4));
  EXPECT_TRUE(Near(renderer.AtCanvas(10, 600), {122, 120, 117}, 4));
  EXPECT_TRUE(Near(renderer.AtCanvas(375, 667), {255, 255, 255}));

  engine.FindObject("lifted_screen/Canvas/Window")->SetActive(false);
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(10, 10), {0x1f, 0x3a, 0x5f}));
}

TEST_F(TopLayerTest, TheFooterTakesNoTapUnderALiftedWindow) {
  Tap({375, 1300});
  EXPECT_EQ(footerTaps, 0);
  EXPECT_EQ(backdropTaps, 1);

  engine.FindObject("lifted_screen/Canvas/Window")->SetActive(false);
  engine.Frame();
  Tap({375, 1300});
  EXPECT_EQ(footerTaps, 1);
}

TEST_F(TopLayerTest, ASmallCrossTakesTapsOverItsWholeTouchArea) {
  // The cross is drawn at x 515..555, y 537..577; the panel, 400 x 300 in the middle, at y 517.
  const Platform::Rect drawn =
      engine.FindObject("lifted_screen/Canvas/Window/Panel/Close")->WorldRect();
  ASSERT_FLOAT_EQ(drawn.w, 40);
  const Platform::Vec2 c = drawn.Center();
  for (Platform::Vec2 p : {Platform::Vec2{c.x - 42, c.y}, Platform::Vec2{c.x + 42, c.y},
                           Platform::Vec2{c.x, c.y - 42}, Platform::Vec2{c.x, c.y + 42}}) {
    Tap(p);
  }
  EXPECT_EQ(closeTaps, 4);
  EXPECT_EQ(backdropTaps, 0);
  Tap({c.x - 46, c.y});  // outside 88 x 88: the panel takes it, which is no button
  Tap({c.x, c.y - 46});  // above the panel: the backdrop
  EXPECT_EQ(closeTaps, 4);
  EXPECT_EQ(backdropTaps, 1);
}

}  // namespace
