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
#include "tests/support/AllocationCounter.h"

using Corvel::Testing::AllocationCounter::allocations;
using Corvel::Testing::AllocationCounter::counting;

namespace {

using Corvel::Scripts::Data::Definition::LoadableSceneOption;

// Brings a signed-in session to a settled home screen, then counts heap allocations over 120
// frames through the shared `allocations` and `counting` variables. The fixture adds nothing of
// its own; sign-in, bonus and timeline steps are inherited. Each wait before the measurement
// drains work that would otherwise allocate inside it.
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
  auto* carousel =
      engine->FindComponent<Corvel::Presentation::Presenter::Card::HomeCardPresenter>();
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
  // Cards the swipe brought near have their pictures read again from the disk cache, on the
  // worker, in real time: the frame is steady once they are all on their cards.
  ASSERT_TRUE(StepUntil([&] {
    auto* loader = Corvel::Scripts::Domain::CardTextureLoader::Instance();
    return loader && loader->PendingCount() == 0 && client->ActiveCount() == 0;
  }));
  Step(60);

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
