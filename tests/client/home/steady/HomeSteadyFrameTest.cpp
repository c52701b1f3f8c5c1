// A steady frame of the home screen (overlay, carousel at rest, timeline filled, pictures set)
// allocates nothing: a per-frame allocation is a steady drain on a phone.
#include <atomic>
#include <cstdlib>
#include <new>

#include "client/cards/CardManager.h"
#include "client/cards/CardTextureLoader.h"
#include "client/home/HomeCardPresenter.h"
#include "client/home/HomeInitializer.h"
#include "tests/client/overlay/MainScreensTestSupport.h"

// Counts heap allocations while `counting` is on; it never changes how memory is obtained.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The no-throw form too (std::stable_sort's buffer uses it): left to the library, its memory
// would come from an allocator other than the one the delete above returns it to.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Corvel::Scripts::Data::Definition::LoadableSceneOption;

class HomeSteadyFrameTest : public MainScreensTest::MainScreensTest {};

TEST_F(HomeSteadyFrameTest, ASteadyHomeFrameWithTheCarouselAtRestAllocatesNothing) {
  engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
  engine->Frame();
  SignedInAndPrepared();
  ClaimTodaysBonus();
  AddTimeline(6);
  for (const auto& card : server.Store().Cards()) Give(card.id);
  auto& catalogue = Corvel::Application::Manager::CardManager::Instance();
  catalogue.CardDataUpdateRequest();
  ASSERT_TRUE(StepUntil([&] { return catalogue.CardList() && !catalogue.CardList()->empty(); }));
  Open(LoadableSceneOption::Home);
  auto* carousel = engine->FindComponent<Corvel::Presentation::Presenter::Card::HomeCardPresenter>();
  auto* home = engine->FindComponent<Corvel::Application::HomeInitializer>();
  ASSERT_TRUE(StepUntil([&] {
    auto* loader = Corvel::Scripts::Domain::CardTextureLoader::Instance();
    return carousel->CardObjects().size() == 10 && home->HasCheckedLoginBonus() &&
           TextOf("home/Canvas/Timeline/Row0/Text") == "news 6" && loader &&
           loader->PendingCount() == 0 && client->ActiveCount() == 0;
  }));
  // A swipe, then the strip comes to rest.
  engine->FindComponent<Platform::ScrollRect>()->SetNormalizedPosition({0.5f, 0});
  Step(120);

  allocations = 0;
  counting = true;
  Step(120);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);

  counting = true;
  delete new int(1);
  counting = false;
  EXPECT_EQ(allocations.load(), 1) << "the counter counts";
}

}  // namespace
