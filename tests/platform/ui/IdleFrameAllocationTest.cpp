#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/ui/Animator.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiTestSupport.h"

// Counts heap allocations while `counting` is on. Replacing the global operator new affects the
// whole test program, so it only counts; it never changes how memory is obtained.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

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

}  // namespace
