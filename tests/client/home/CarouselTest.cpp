// The home carousel against the reference server: which holdings it shows and in what order, the
// one-card-per-frame placing, and the scales after a scroll.
#include "client/cards/CardManager.h"
#include "client/home/HomeCardPresenter.h"
#include "tests/client/overlay/MainScreensTestSupport.h"

using Corvel::Application::Manager::CardManager;
using Corvel::Application::Manager::GameManager;
using Corvel::Presentation::Presenter::Card::HomeCardPresenter;
using Corvel::Scripts::Data::Definition::LoadableSceneOption;

namespace {

class CarouselTest : public MainScreensTest::MainScreensTest {
 protected:
  void SetUp() override {
    config.cards = 40;
    MainScreensTest::SetUp();
    engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
    engine->Frame();
    SignedInAndPrepared();
    ClaimTodaysBonus();
    CardManager::Instance().CardDataUpdateRequest();
    ASSERT_TRUE(StepUntil([] {
      auto cards = CardManager::Instance().CardList();
      return cards && !cards->empty();
    }));
  }
  // Card ids of the server's catalogue with the rarity, in text order.
  std::vector<std::string> CardsOf(int rarity) {
    std::vector<std::string> ids;
    for (const auto& card : server.Store().Cards()) {
      if (card.rarity == rarity) ids.push_back(card.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  HomeCardPresenter* Carousel() const { return engine->FindComponent<HomeCardPresenter>(); }
  std::vector<std::string> Shown() const {
    std::vector<std::string> ids;
    for (const auto& card : Carousel()->CardList()) ids.push_back(card ? card->Id() : "?");
    return ids;
  }
};

TEST_F(CarouselTest, TheTenRarestArePlacedOnePerFrameAndScaledByTheirDistanceAfterAScroll) {
  // Twelve different cards with rarities 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, given in reverse.
  std::vector<std::string> expected;
  std::vector<std::string> given;
  for (auto [rarity, count] : {std::pair{3, 2}, {2, 3}, {1, 4}, {0, 3}}) {
    auto ids = CardsOf(rarity);
    ASSERT_GE(ids.size(), std::size_t(count)) << "catalogue too small for rarity " << rarity;
    for (int i = 0; i < count; ++i) given.push_back(ids[i]);
  }
  expected.assign(given.begin(), given.begin() + 10);
  for (auto it = given.rbegin(); it != given.rend(); ++it) Give(*it);

  const int fetchesBefore = ServerCalls("/holding_cards");
  Open(LoadableSceneOption::Home);
  // The session holds no holdings: the carousel fetches them once and places one card a frame.
  ASSERT_TRUE(StepUntil([&] { return !Carousel()->CardList().empty(); }));
  const std::uint64_t started = engine->FrameCount();
  std::vector<std::size_t> placed;
  while (Carousel()->CardObjects().size() < 10 && engine->FrameCount() < started + 30) {
    engine->Frame();
    placed.push_back(Carousel()->CardObjects().size());
  }
  EXPECT_EQ(engine->FrameCount() - started, 11u) << "the last of ten cards, eleven frames on";
  EXPECT_THAT(placed, ::testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(ServerCallsReaching("/holding_cards", fetchesBefore + 1), fetchesBefore + 1);
  EXPECT_TRUE(GameManager::Instance()->HoldingCardList().empty()) << "the session is unchanged";

  Step(2);
  for (const auto& card : Carousel()->CardObjects()) {
    EXPECT_EQ(card.Get()->Rect().localScale.x, 1.0f) << "no scroll yet";
  }
  // Centre the fourth card: the viewport is 880 wide, the cards 300 apart by 20.
  auto* scroll = engine->FindComponent<Platform::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  scroll->SetNormalizedPosition({3.0f / 9.0f, 0});
  Step(1);
  const float expectedScales[] = {0.444f, 0.636f, 0.828f, 1.02f, 0.828f,
                                  0.636f, 0.444f, 0.252f, 0.06f, 0.0f};
  ASSERT_EQ(Carousel()->CardObjects().size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    Platform::GameObject* card = Carousel()->CardObjects()[i].Get();
    EXPECT_NEAR(card->Rect().localScale.x, expectedScales[i], 1e-3) << i;
    EXPECT_EQ(card->Rect().localScale.x, card->Rect().localScale.y);
  }
  // The card at the reference point is drawn at the middle of the screen.
  Platform::Rect centre = Carousel()->CardObjects()[3].Get()->WorldRect();
  EXPECT_NEAR(centre.x + centre.w / 2, 375, 1);
}

TEST_F(CarouselTest, TheSessionsHoldingsAreUsedWithoutAFetchAndAUserWithoutCardsGetsAnEmptyStrip) {
  const int before = ServerCalls("/holding_cards");
  Open(LoadableSceneOption::Home);
  // The server writes its access line after the answer: wait for it, so no late line is counted
  // below.
  ASSERT_TRUE(StepUntil([&] { return ServerCalls("/holding_cards") > before; }));
  Step(30);
  EXPECT_TRUE(Carousel()->CardObjects().empty());
  EXPECT_FALSE(HasScene("popup"));

  auto ids = CardsOf(1);
  Give(ids[0]);
  Give(ids[0]);
  bool got = false;
  GameManager::Instance()->UpdateHoldingCardRequest([&] { got = true; });
  ASSERT_TRUE(StepUntil([&] { return got && ServerCalls("/holding_cards") > before + 1; }));
  const int fetches = ServerCalls("/holding_cards");
  Open(LoadableSceneOption::Home);
  ASSERT_TRUE(StepUntil([&] { return Carousel()->CardObjects().size() == 2; }, 100));
  EXPECT_EQ(Shown(), (std::vector<std::string>{ids[0], ids[0]}));
  EXPECT_EQ(ServerCalls("/holding_cards"), fetches);
}

}  // namespace
