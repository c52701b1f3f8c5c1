// The collection screen against the reference server: both orders from one fetch, the sort
// buttons, the detail window's two sides, one list at a time (a sort pressed before the holdings
// have arrived, a catalogue that arrives late), and a failed fetch leading to the title screen.
#include <memory>
#include <string_view>

#include "client/api/ControllerError.h"
#include "client/cards/CardManager.h"
#include "client/home/CollectionsInitializer.h"
#include "tests/client/overlay/MainScreensTestSupport.h"
#include "tests/support/Gate.h"

using Corvel::Application::CollectionsInitializer;
using Corvel::Application::Manager::CardManager;
using Corvel::Data::Type::SortType;
using Corvel::Scripts::Data::Definition::LoadableSceneOption;

namespace {

using Corvel::Testing::Gate;
using Corvel::Testing::OpenAtExit;

// Gives the account holdings through the server, opens the collection scene and reads back the
// list it built. That list joins two sources: the catalogue in CardManager, which LoadCatalogue
// fills before the scene opens, and the holdings the screen fetches. The tests pace themselves by
// the screen's build counter: UntilBuilt steps frames until it is high enough, and further steps
// show that it does not rise again.
class CollectionScreenTest : public MainScreensTest::MainScreensTest {
 protected:
  void SetUp() override {
    config.cards = 40;
    MainScreensTest::SetUp();
    engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
    engine->Frame();
    SignedInAndPrepared();
    ClaimTodaysBonus();
  }
  void LoadCatalogue() {
    CardManager::Instance().CardDataUpdateRequest();
    ASSERT_TRUE(StepUntil([] {
      auto cards = CardManager::Instance().CardList();
      return cards && !cards->empty();
    }));
  }
  // The ids are sorted, so nth counts in text order within one rarity: CardOf(3, 0) comes before
  // CardOf(3, 1). Asking for more cards than the rarity has throws from at().
  std::string CardOf(int rarity, std::size_t nth = 0) {
    std::vector<std::string> ids;
    for (const auto& card : server.Store().Cards()) {
      if (card.rarity == rarity) ids.push_back(card.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids.at(nth);
  }
  CollectionsInitializer* Screen() const { return engine->FindComponent<CollectionsInitializer>(); }
  Platform::GameObject* Container() const { return Find("collections/Canvas/Grid/Content"); }
  std::size_t ActiveItems() const {
    std::size_t n = 0;
    for (const auto& child : Container()->Children()) n += child->ActiveSelf();
    return n;
  }
  std::string StarsOf(std::size_t item) const {
    Platform::GameObject* stars = Container()->Child(item)->FindChild("Stars");
    return stars ? stars->GetComponent<Platform::Label>()->Text() : std::string();
  }
  Platform::Button* Button(const char* name) const {
    return Find(std::string("collections/Canvas/") + name)->GetComponent<Platform::Button>();
  }
  // Steps until a list has been built, checking every frame that no more items than holdings
  // are ever active.
  bool UntilBuilt(std::size_t holdings, int builds = 1) {
    // The check sits inside the stepped condition because two lists side by side could last for a
    // single frame, which a check after the wait would miss.
    bool neverDoubled = true;
    bool built = StepUntil([&] {
      if (Container() && ActiveItems() > holdings) neverDoubled = false;
      return Screen() && Screen()->BuildCount() >= builds;
    });
    EXPECT_TRUE(neverDoubled) << "more items were shown than there are holdings";
    return built;
  }
};

TEST_F(CollectionScreenTest, BothOrdersComeFromOneFetchAndTheActiveOrdersButtonIsNotPressable) {
  LoadCatalogue();
  // By rarity, with equal ones by id, the order is a, b, r1, r0; by date, newest first, it is r1,
  // a, r0, b. Neither matches the order of giving, so an unsorted list would fail both checks.
  const std::string r1 = CardOf(1), b = CardOf(3, 1), a = CardOf(3, 0), r0 = CardOf(0);
  Give(r1, "2027-01-04 00:00:00");
  Give(b, "2027-01-01 00:00:00");
  Give(a, "2027-01-03 00:00:00");
  Give(r0, "2027-01-02 00:00:00");
  const int fetches = ServerCalls("/holding_cards");
  Open(LoadableSceneOption::Holder);
  ASSERT_TRUE(UntilBuilt(4));
  EXPECT_EQ(Screen()->ListedCardIds(), (std::vector<std::string>{a, b, r1, r0}));
  EXPECT_FALSE(Button("RareSortButton")->Interactable());
  EXPECT_TRUE(Button("GetSortButton")->Interactable());
  const int afterOpen = ServerCallsReaching("/holding_cards", fetches + 2);
  EXPECT_EQ(afterOpen, fetches + 2) << "the session's refresh and the screen's own fetch";

  Tap("collections/Canvas/GetSortButton");
  EXPECT_EQ(Screen()->BuildCount(), 2);
  EXPECT_EQ(Screen()->ListedCardIds(), (std::vector<std::string>{r1, a, r0, b}));
  EXPECT_TRUE(Button("RareSortButton")->Interactable());
  EXPECT_FALSE(Button("GetSortButton")->Interactable());
  Tap("collections/Canvas/GetSortButton");
  EXPECT_EQ(Screen()->BuildCount(), 2) << "the active order's button does nothing";
  Tap("collections/Canvas/RareSortButton");
  EXPECT_EQ(Screen()->BuildCount(), 3);
  EXPECT_EQ(Screen()->ListedCardIds(), (std::vector<std::string>{a, b, r1, r0}));
  // Two frames let the items of the replaced lists leave the container before its children are
  // counted.
  Step(2);
  EXPECT_EQ(ActiveItems(), 4u);
  EXPECT_EQ(Container()->ChildCount(), 4u) << "the earlier lists are gone";
  EXPECT_EQ(ServerCalls("/holding_cards"), afterOpen);
  // Every item shows its card's stars.
  EXPECT_EQ(StarsOf(0), "★★★★");
  // A card shows one star more than its rarity: item 0 has rarity 3 and four stars, item 3 has
  // rarity 0 and one.
  EXPECT_EQ(StarsOf(3), "★");
}

TEST_F(CollectionScreenTest, TheDetailWindowTurnsTheCardOverAndBack) {
  LoadCatalogue();
  const std::string card = CardOf(3);
  Give(card);
  Open(LoadableSceneOption::Holder);
  ASSERT_TRUE(UntilBuilt(1));
  Step(2);
  EXPECT_FALSE(Active("collections/Canvas/Modal"));
  Tap("collections/Canvas/Grid/Content/CardItem_" + card);
  Step(15);
  const std::string modal = "collections/Canvas/Modal";
  EXPECT_TRUE(Active(modal));
  struct Side {
    const char* tap;  // what the user taps to reach this side (null: the card's item)
    const char* hint;
    bool front;
  } sides[] = {{nullptr, "カードをタップで裏面を表示", true},
               {"/RawImage", "カードをタップで表面を表示", false},
               {"/RawImage_Back", "カードをタップで裏面を表示", true},
               {"/RawImage", "カードをタップで表面を表示", false}};
  // Each row starts from the side the row before it left showing, so their order matters: the item
  // opens on the front, /RawImage turns it to the back, /RawImage_Back to the front, and the
  // second tap on /RawImage shows that the turn can be repeated.
  for (const Side& s : sides) {
    if (s.tap) Tap(modal + s.tap);
    EXPECT_EQ(TextOf(modal + "/Hint"), s.hint);
    EXPECT_EQ(Active(modal + "/RawImage"), s.front);
    EXPECT_EQ(Active(modal + "/RawImage_Back"), !s.front);
  }
  auto* front = Find(modal + "/RawImage")->GetComponent<Platform::RawImage>();
  EXPECT_TRUE(front->Texture());
  Tap(modal + "/CloseButton");
  EXPECT_FALSE(Active(modal));
}

TEST_F(CollectionScreenTest, AUserWithoutHoldingsSeesAnEmptyListAndNoPopup) {
  LoadCatalogue();
  Open(LoadableSceneOption::Holder);
  // An empty list still counts as a build, so this wait can end; with zero holdings, one active
  // item in a stepped frame fails it.
  ASSERT_TRUE(UntilBuilt(0));
  Step(30);
  EXPECT_EQ(Container()->ChildCount(), 0u);
  EXPECT_FALSE(HasScene("popup"));
}

TEST_F(CollectionScreenTest, ASortPressedBeforeTheHoldingsArriveSendsNoSecondRequestAndBuildsOnce) {
  LoadCatalogue();
  const std::string low = CardOf(0), high = CardOf(3);
  Give(high, "2027-01-01 00:00:00");
  Give(low, "2027-01-02 00:00:00");
  const int fetches = ServerCalls("/holding_cards");
  // The server holds the holdings answers until the sorts have been pressed and their views have
  // started waiting: an answer that came in first would make each press a build of its own.
  auto gate = std::make_shared<Gate>();
  // Covers an early return too: a failed ASSERT below would otherwise leave the server waiting in
  // the checkpoint.
  const OpenAtExit openAtExit{gate};
  server.SetCheckpoint([gate](std::string_view step) {
    if (step == "holdings: listing") gate->Wait();
  });
  Corvel::Scripts::Domain::SceneLoadRequest(LoadableSceneOption::Holder, true).LoadScene();
  // Started but without a response is the state under test: the screen takes presses and has
  // nothing to build from yet.
  ASSERT_TRUE(StepUntil([&] { return Screen() && Screen()->HasStarted(); }, 100));
  ASSERT_FALSE(Screen()->HasResponse());
  Button("GetSortButton")->Press();
  Button("RareSortButton")->Press();
  // The last press decides. By date low (2 January) comes before high (1 January), while by rarity
  // high would be first, so the list shows which order was used.
  Button("GetSortButton")->Press();
  Step(2);
  gate->Open();
  ASSERT_TRUE(UntilBuilt(2));
  Step(30);
  EXPECT_EQ(Screen()->BuildCount(), 1);
  EXPECT_EQ(Screen()->SortType(), SortType::Get);
  EXPECT_EQ(Screen()->ListedCardIds(), (std::vector<std::string>{low, high}));
  EXPECT_EQ(ActiveItems(), 2u);
  EXPECT_EQ(ServerCallsReaching("/holding_cards", fetches + 2), fetches + 2)
      << "one fetch of the screen's own";
}

TEST_F(CollectionScreenTest, WithTheCatalogueEmptyAtStartTheListIsBuiltOnceItArrives) {
  // Empties the catalogue, and LoadCatalogue is not called, so the holdings can arrive before the
  // cards they refer to.
  CardManager::ResetForTests();
  const std::string low = CardOf(0), high = CardOf(2);
  Give(low);
  Give(high);
  Open(LoadableSceneOption::Holder);
  ASSERT_TRUE(UntilBuilt(2));
  Step(60);
  EXPECT_EQ(Screen()->BuildCount(), 1);
  EXPECT_EQ(Screen()->ListedCardIds(), (std::vector<std::string>{high, low}));
  EXPECT_EQ(StarsOf(0), "★★★");
  EXPECT_FALSE(Logged("is not in the card catalogue"));
}

TEST_F(CollectionScreenTest, AFailedHoldingsFetchShowsItsErrorAndLeadsToTheTitle) {
  LoadCatalogue();
  Give(CardOf(1));
  // Stopped after the catalogue and the holding are in place, so the requests that fail are those
  // made from Open onwards.
  server.Stop();
  Open(LoadableSceneOption::Holder);
  const std::string generic =
      Corvel::Scripts::Controller::Core::ControllerError::DisconnectedServerMessage;
  std::vector<std::string> seen;
  // More than one request may fail with a popup of its own, so popups are closed one after
  // another, five at most, with a few frames after each for the title scene to appear.
  for (int i = 0; i < 5 && !HasScene("login"); ++i) {
    ASSERT_TRUE(StepUntil([&] { return HasScene("popup") && Active("popup/Canvas/Window"); }));
    seen.push_back(PopupText());
    Tap("popup/Canvas/Window/CloseButton");
    StepUntil([&] { return HasScene("login"); }, 10);
  }
  EXPECT_TRUE(HasScene("login"));
  EXPECT_THAT(seen, ::testing::Contains(::testing::HasSubstr("Couldn't connect")));
  EXPECT_EQ(Screen(), nullptr);
}

}  // namespace
