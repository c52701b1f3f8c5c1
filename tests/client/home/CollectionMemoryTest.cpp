// The collection of a user holding many cards keeps a bounded number of decoded pictures: only the
// items near the grid's viewport hold theirs, the far ones show the placeholder, a picture comes
// back from the cache directory when its item scrolls near again, and visit after visit leaves
// the same number alive.
#include <filesystem>
#include <memory>

#include "client/cards/CardManager.h"
#include "client/cards/CardTextureLoader.h"
#include "client/home/CollectionsInitializer.h"
#include "platform/ui/ScrollRect.h"
#include "tests/client/overlay/MainScreensTestSupport.h"

using Corvel::Application::CollectionsInitializer;
using Corvel::Application::Manager::CardManager;
using Corvel::Scripts::Data::Definition::LoadableSceneOption;
using Corvel::Scripts::Domain::CardTextureLoader;

namespace {

constexpr int kHoldings = 240;

class CollectionMemoryTest : public MainScreensTest::MainScreensTest {
 protected:
  void SetUp() override {
    config.cards = kHoldings;
    MainScreensTest::SetUp();
    // Every picture cached, as after the preparation's download.
    std::filesystem::copy(server.DataDir() / "pictures" / "cards", dir / "cache" / "cards",
                          std::filesystem::copy_options::recursive);
    engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
    engine->Frame();
    SignedInAndPrepared();
    ClaimTodaysBonus();
    CardManager::Instance().CardDataUpdateRequest();
    ASSERT_TRUE(StepUntil([] {
      auto cards = CardManager::Instance().CardList();
      return cards && !cards->empty();
    }));
    for (const auto& card : server.Store().Cards()) Give(card.id);
  }
  Platform::GameObject* Container() const { return Find("collections/Canvas/Grid/Content"); }
  Platform::RawImage* Picture(std::size_t item) const {
    return Container()->Child(item)->GetComponentInChildren<Platform::RawImage>();
  }
  bool ShowsItsCard(std::size_t item) const {
    return Picture(item)->Texture() != CardTextureLoader::Placeholder();
  }
  // Opens the collection and steps until the list is built and every near picture is on its item.
  void Visit() {
    Open(LoadableSceneOption::Home);
    Open(LoadableSceneOption::Holder);
    ASSERT_TRUE(StepUntil([&] {
      auto* screen = engine->FindComponent<CollectionsInitializer>();
      return screen && screen->BuildCount() == 1 && !screen->IsBuilding() &&
             CardTextureLoader::Instance()->PendingCount() == 0;
    }));
    Step(2);
  }
  void ScrollTo(float vertical) {
    Find("collections/Canvas/Grid")->GetComponent<Platform::ScrollRect>()->SetVerticalNormalizedPosition(
        vertical);
    Step(1);  // the loader sees the new places in its next update
    ASSERT_TRUE(StepUntil([] { return CardTextureLoader::Instance()->PendingCount() == 0; }));
    Step(2);
  }
};

TEST_F(CollectionMemoryTest, OnlyItemsNearTheViewportHoldPicturesVisitAfterVisit) {
  Visit();
  CardTextureLoader* loader = CardTextureLoader::Instance();
  ASSERT_EQ(Container()->ChildCount(), std::size_t(kHoldings));
  const std::size_t near = loader->NearCount();
  const std::size_t live = loader->LivePictureCount();
  EXPECT_GT(near, 0u);
  EXPECT_LT(near, std::size_t(kHoldings) / 2) << "far items must not hold pictures";
  EXPECT_EQ(loader->ParkedCount(), kHoldings - near);
  EXPECT_LE(live, near + CardTextureLoader::RecentCapacity);
  EXPECT_TRUE(ShowsItsCard(0));
  EXPECT_FALSE(ShowsItsCard(kHoldings - 1));

  // To the far end and back: the last item gets its picture, the first lets its picture go and
  // reads it again from the cache directory when it comes back.
  const float top = Find("collections/Canvas/Grid")
                        ->GetComponent<Platform::ScrollRect>()
                        ->VerticalNormalizedPosition();
  ScrollTo(1 - top);
  EXPECT_TRUE(ShowsItsCard(kHoldings - 1));
  EXPECT_FALSE(ShowsItsCard(0));
  EXPECT_LE(loader->LivePictureCount(), loader->NearCount() + CardTextureLoader::RecentCapacity);
  ScrollTo(top);
  EXPECT_TRUE(ShowsItsCard(0));
  EXPECT_FALSE(ShowsItsCard(kHoldings - 1));

  for (int visit = 0; visit < 3; ++visit) {
    Visit();
    EXPECT_EQ(CardTextureLoader::Instance()->NearCount(), near) << "visit " << visit;
    EXPECT_LE(CardTextureLoader::Instance()->LivePictureCount(),
              near + CardTextureLoader::RecentCapacity)
        << "visit " << visit;
  }
}

}  // namespace
