/*
 * Runs alpha fades on an image frame by frame, both directly and from a routine that chains them
 * into a blinking prompt. A fade moves on with each engine frame, 60 to the second, and its handle
 * tells when it has finished or was killed. Fades and routines can outlive the image they work on,
 * so the tests also cover an image that dies midway and one that was never there.
 */
#include <cmath>

#include "platform/core/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiSystems.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// The title screen's prompt: after a second it appears, then fades out and in for as long as it
// lives, fully visible at the start of every two-second cycle.
class Blinker : public Platform::Component {
 public:
  // A weak reference, because the image may be destroyed while the routine waits.
  Platform::Weak<Platform::Image> image;
  std::uint64_t startFrame = 0;
  void Start() override {
    startFrame = Platform::Engine::Current()->FrameCount();
    StartRoutine(Blink(image));
  }
  // Static and given its own copy of the reference, so the routine uses no member of the component
  // across its waits.
  static Platform::Routine Blink(Platform::Weak<Platform::Image> image) {
    co_await Platform::WaitSeconds(1.0);
    if (!image) co_return;
    image->Owner()->SetActive(true);
    while (image) {
      Platform::Tween::FadeAlpha(image.Get(), 0.0f, 1.0);
      co_await Platform::WaitSeconds(1.0);
      // Each wait gives the image time to die, so it is tested again before it is used.
      if (!image) break;
      Platform::Tween::FadeAlpha(image.Get(), 1.0f, 1.0);
      co_await Platform::WaitSeconds(1.0);
    }
  }
};

class TweenTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("prompt");
    image = Get<Platform::Image>("Canvas/TapObject");
  }
  Platform::Image* image = nullptr;
};

TEST_F(TweenTest, SpriteComesFromThePictureFileNamedInTheDefinition) {
  ASSERT_NE(image->Sprite(), nullptr);
  EXPECT_EQ(image->Sprite()->Texture()->Width(), 4);
  EXPECT_EQ(image->Sprite()->Texture()->Height(), 2);
}

TEST_F(TweenTest, FadeOverOneSecondAtSixtyFrames) {
  auto handle = Platform::Tween::FadeAlpha(image, 0.0f, 1.0);
  for (int frame = 1; frame <= 60; ++frame) {
    engine->Frame();
    // The first frame after the call already moves the fade by 1 / 60; frame 60 ends it, and the
    // handle reports done in that same frame.
    EXPECT_NEAR(image->Alpha(), 1.0 - frame / 60.0, 1e-5) << frame;
    EXPECT_EQ(handle.IsDone(), frame == 60) << frame;
  }
  EXPECT_EQ(image->Alpha(), 0.0f);
  engine->Frame();
  EXPECT_EQ(image->Alpha(), 0.0f);
  EXPECT_EQ(Platform::UiSystems::Install(*engine).RunningTweenCount(), 0u);
}

TEST_F(TweenTest, BlinkingPromptIsFullyVisibleAtEachCycleStart) {
  auto* blinker = Obj("Canvas")->AddComponent<Blinker>();
  blinker->image = Platform::Weak<Platform::Image>(image);
  engine->Frame();  // Start: the routine's first step
  const std::uint64_t s = blinker->startFrame;
  // Offsets count from the frame in which Start ran. The first 60 frames are the initial wait,
  // with the object still inactive. Each cycle then takes 120 frames: half faded at 90, gone at
  // 120, back in full at 180, and so again at 300 and 420.
  const std::pair<int, float> table[] = {{30, 1.0f},  {60, 1.0f},  {90, 0.5f},  {120, 0.0f},
                                         {150, 0.5f}, {180, 1.0f}, {210, 0.5f}, {240, 0.0f},
                                         {300, 1.0f}, {420, 1.0f}};
  for (auto [offset, alpha] : table) {
    while (engine->FrameCount() < s + std::uint64_t(offset)) engine->Frame();
    EXPECT_NEAR(image->Alpha(), alpha, 1e-4) << offset;
    EXPECT_EQ(Obj("Canvas/TapObject")->ActiveSelf(), offset >= 60) << offset;
  }
}

TEST_F(TweenTest, StopsWhenTheImageDies) {
  auto handle = Platform::Tween::FadeAlpha(image, 0.0f, 1.0);
  engine->RunFrames(10);
  Platform::Destroy(image->Owner());
  engine->RunFrames(2);
  EXPECT_TRUE(handle.IsDone());
  // The fade has to leave the running list as well, or it would go on working on a destroyed
  // image.
  EXPECT_EQ(Platform::UiSystems::Install(*engine).RunningTweenCount(), 0u);
}

TEST_F(TweenTest, KilledTweenLeavesTheValueWhereItWas) {
  auto handle = Platform::Tween::FadeAlpha(image, 0.0f, 1.0);
  engine->RunFrames(30);
  handle.Kill();
  engine->RunFrames(30);
  // 30 of 60 frames had run before the kill; the 30 after it change nothing, and the value neither
  // jumps to the end nor returns to the start.
  EXPECT_NEAR(image->Alpha(), 0.5f, 1e-4);
  EXPECT_TRUE(handle.WasKilled());
}

TEST_F(TweenTest, WithoutAGraphicTheHandleIsDone) {
  // With no image to fade, the caller still gets a handle it can query, already done.
  EXPECT_TRUE(Platform::Tween::FadeAlpha(nullptr, 0.0f, 1.0).IsDone());
}

}  // namespace
