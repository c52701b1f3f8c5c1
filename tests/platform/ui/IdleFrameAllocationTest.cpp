#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/ui/Animator.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/AllocationCounter.h"

using Corvel::Testing::AllocationCounter::allocations;
using Corvel::Testing::AllocationCounter::counting;

namespace {

class IdleFrameAllocationTest : public UiTest::UiFixture {};

// Layout, scroll clamping and a looping animator run every frame; in steady state none of it may
// allocate (a per-frame allocation is a steady drain on a phone).
TEST_F(IdleFrameAllocationTest, SteadyUiFramesDoNotAllocate) {
  Load("scroll");
  engine->LoadScene("layout", Platform::LoadSceneMode::Additive);
  engine->LoadScene("animator", Platform::LoadSceneMode::Additive);
  engine->RunFrames(3);
  auto* animator = engine->FindObject("animator/Canvas")->GetComponent<Platform::Animator>();
  ASSERT_NE(animator, nullptr);
  animator->Play("Blink");
  engine->RunFrames(3);

  allocations = 0;
  counting = true;
  engine->RunFrames(60);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_TRUE(animator->IsPlaying());

  // The counter itself works: an allocation in the window is seen.
  counting = true;
  delete new int(1);
  counting = false;
  EXPECT_EQ(allocations.load(), 1);
}

class Ticker : public Platform::Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

// Half wait for the next frame (stepped every frame), half for an hour (compared every frame).
Platform::Routine Waiter(int kind, int* steps) {
  for (;;) {
    ++*steps;
    if (kind % 2 == 0) {
      co_await Platform::NextFrame();
    } else {
      co_await Platform::WaitSeconds(3600);
    }
  }
}

// The frame loop itself: 1,000 updating objects under 100 parents and 200 waiting routines, the
// figure the frame benchmark measures, in steady state allocate nothing.
TEST_F(IdleFrameAllocationTest, FramesOfAThousandObjectsAndWaitingRoutinesDoNotAllocate) {
  Platform::GameObject* root = engine->CreateObject("Root");
  Ticker* host = root->AddComponent<Ticker>();
  for (int i = 0; i < 1000; ++i) {
    Platform::GameObject* parent = i < 100 ? root : root->Child(std::size_t(i % 100));
    engine->CreateObject("Item", parent)->AddComponent<Ticker>();
  }
  int steps = 0;
  for (int i = 0; i < 200; ++i) host->StartRoutine(Waiter(i, &steps));
  engine->RunFrames(3);

  const int stepsBefore = steps;
  const int ticksBefore = host->ticks;
  allocations = 0;
  counting = true;
  engine->RunFrames(60);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(host->ticks - ticksBefore, 60);
  EXPECT_EQ(steps - stepsBefore, 100 * 60);  // the next-frame waiters, once a frame each
  EXPECT_EQ(engine->RunningRoutineCount(), 200u);
}

}  // namespace
