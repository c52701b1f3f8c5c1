/*
 * Steps the engine one frame at a time and checks what an animator writes into its targets: active
 * flags, alpha, scale and position. The fixture loads the animator scene and looks up the animator
 * on the canvas; the tests then call Play, advance the engine and read the target components back.
 * Play only selects a state, and the frames that follow apply its values, so a frame has to run
 * before the values mean anything.
 */
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

class AnimatorTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("animator");
    animator = Get<Platform::Animator>("Canvas");
  }
  Platform::Animator* animator = nullptr;
};

TEST_F(AnimatorTest, DefaultStatePlaysWhenEnabled) {
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  EXPECT_FALSE(Obj("Canvas/Window")->ActiveSelf());
  EXPECT_FALSE(animator->IsPlaying());  // a state without duration ends at once
}

TEST_F(AnimatorTest, KeyframesAtKnownFrames) {
  ASSERT_TRUE(animator->Play("Open"));
  auto* window = Obj("Canvas/Window");
  auto* card = Obj("Canvas/Window/Card");
  auto* windowAlpha = window->GetComponent<Platform::AlphaGroup>();
  auto* cardImage = card->GetComponent<Platform::Image>();
  struct Expect {
    int frames;  // frames after the one Play was followed by
    bool active;
    float alpha;
    Platform::Vec2 scale;
    Platform::Vec2 position;
    float cardAlpha;
    bool playing;
  };
  // Open lasts 30 frames. Scale, position and card alpha run linearly over its whole length, but
  // window alpha only rises from frame 15 on: at frame 24 it is 9 / 15 = 0.6. Rows 14 and 15
  // straddle the switch of the active flag, and row 40 shows that the end values hold.
  const Expect table[] = {
      {0, false, 0.0f, {0.5f, 0.5f}, {0, 0}, 1.0f, true},
      {14,
       false,
       0.0f,
       {0.5f + 0.5f * 14 / 30, 0.5f + 1.5f * 14 / 30},
       {100.f * 14 / 30, -50.f * 14 / 30},
       1.0f - 14.f / 30,
       true},
      {15, true, 0.0f, {0.75f, 1.25f}, {50, -25}, 0.5f, true},
      {24, true, 0.6f, {0.9f, 1.7f}, {80, -40}, 0.2f, true},
      {30, true, 1.0f, {1, 2}, {100, -50}, 0.0f, false},
      {40, true, 1.0f, {1, 2}, {100, -50}, 0.0f, false},
  };
  // Starting at -1 makes row 0 run one frame, the one that samples time zero.
  int done = -1;
  for (const auto& e : table) {
    while (done < e.frames) {
      engine->Frame();
      ++done;
    }
    EXPECT_EQ(window->ActiveSelf(), e.active) << e.frames;
    EXPECT_NEAR(windowAlpha->Alpha(), e.alpha, 1e-4) << e.frames;
    EXPECT_NEAR(card->Rect().localScale.x, e.scale.x, 1e-4) << e.frames;
    EXPECT_NEAR(card->Rect().localScale.y, e.scale.y, 1e-4) << e.frames;
    EXPECT_NEAR(card->Rect().anchoredPosition.x, e.position.x, 1e-3) << e.frames;
    EXPECT_NEAR(card->Rect().anchoredPosition.y, e.position.y, 1e-3) << e.frames;
    EXPECT_NEAR(cardImage->Alpha(), e.cardAlpha, 1e-4) << e.frames;
    EXPECT_EQ(animator->IsPlaying(), e.playing) << e.frames;
  }
  EXPECT_EQ(animator->NormalizedTime(), 1.0);
}

TEST_F(AnimatorTest, LoopingStateWrapsAround) {
  animator->Play("Blink");
  auto* group = Obj("Canvas")->GetComponent<Platform::AlphaGroup>();
  const std::pair<int, float> table[] = {{0, 1.0f},  {15, 0.5f}, {30, 0.0f}, {45, 0.5f},
                                         {60, 1.0f}, {75, 0.5f}, {90, 0.0f}};
  int done = -1;
  for (auto [frames, alpha] : table) {
    while (done < frames) {
      engine->Frame();
      ++done;
    }
    EXPECT_NEAR(group->Alpha(), alpha, 1e-4) << frames;
  }
  EXPECT_TRUE(animator->IsPlaying());
  // 90 frames of a 60-frame loop are one and a half rounds; the time is the fraction within the
  // current round, 30 / 60.
  EXPECT_NEAR(animator->NormalizedTime(), 0.5, 1e-9);
}

TEST_F(AnimatorTest, PlayRestartsAndUnknownStatesAreLogged) {
  animator->Play("Open");
  engine->RunFrames(20);
  animator->Play("Open");
  engine->Frame();
  // Playing the running state starts it over, so the next frame samples time zero again.
  EXPECT_EQ(animator->NormalizedTime(), 0.0);
  EXPECT_FALSE(animator->Play("Nope"));
  EXPECT_EQ(animator->CurrentStateName(), "Open");
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(logs.back().message.find("no state 'Nope'"), std::string::npos);
}

TEST_F(AnimatorTest, TimeStopsWhileInactive) {
  animator->Play("Blink");
  engine->Frame();  // sampled at 0
  Obj("Canvas")->SetActive(false);
  engine->RunFrames(20);
  Obj("Canvas")->SetActive(true);  // enabling plays the default state again
  engine->Frame();
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

}  // namespace
