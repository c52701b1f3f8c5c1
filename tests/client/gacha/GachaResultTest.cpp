// The result presentation over the reference server's catalogue and pictures: the reveal states
// in order, skip, the result list with its NEW badges, the detail window, and an empty draw.
#include <algorithm>

#include "GachaTestSupport.h"
#include "client/api/records/GachaResponse.h"
#include "client/cards/CardManager.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Animator.h"
#include "platform/ui/RawImage.h"

using Corvel::Application::Manager::CardManager;
using Corvel::Scripts::Data::Response::GachaResponse;

using namespace GachaTest;

namespace {

// Drives the result screen without depending on what a draw would give: a test picks card ids by
// rarity, Holdings turns them into the decoded list a response would carry, and ShowResult hands
// that list to GachaResultManager. From there a test taps objects by scene path and compares the
// active objects and the states the initializer has recorded.
class GachaResultTest : public GachaTest::GachaScreensTest {
 protected:
  void SetUp() override {
    GachaScreensTest::SetUp();
    PrepareNewUser();
  }
  // Ids of catalogue cards of a rarity (counted from 0).
  std::vector<std::string> CardsOf(int rarity) const {
    std::vector<std::string> ids;
    for (const auto& card : *CardManager::Instance().CardList()) {
      if (card->Rarity() == rarity) ids.push_back(card->Id());
    }
    return ids;
  }
  // The index wraps, so a caller may pass a running number: with 3 cards of a rarity, n = 4 gives
  // the card at index 1. A rarity without cards gives an empty id and a recorded failure; ASSERT
  // cannot be used here because the method returns a value.
  std::string CardOf(int rarity, std::size_t n = 0) const {
    auto ids = CardsOf(rarity);
    EXPECT_FALSE(ids.empty()) << "the catalogue has no card of rarity " << rarity;
    return ids.empty() ? "" : ids[n % ids.size()];
  }
  // Builds the list through the response decoder, in the order of cardIds. Holding ids count up
  // from 1000, so the same card given twice becomes two separate holdings. A decoding failure is
  // recorded and gives an empty list.
  static GachaResultManager::HoldingList Holdings(const std::vector<std::string>& cardIds) {
    nlohmann::json data = nlohmann::json::array();
    int id = 1000;
    for (const std::string& cardId : cardIds) {
      data.push_back({{"id", std::to_string(id++)}, {"card_id", cardId}});
    }
    auto decoded = Corvel::Scripts::Data::Decode<GachaResponse>(
        nlohmann::json{{"status", "OK"}, {"data", data}}.dump());
    EXPECT_TRUE(decoded) << decoded.Error();
    return decoded ? decoded.Value().Data() : GachaResultManager::HoldingList{};
  }
  // One frame after the start, gacha_result must be the sole scene. The ASSERT leaves this helper
  // and not the calling test, which goes on with the failure recorded.
  void ShowResult(const std::vector<std::string>& cardIds) {
    GachaResultManager::StartGachaResult(Holdings(cardIds));
    engine->Frame();
    ASSERT_TRUE(OnlyScene("gacha_result"));
  }
  // Looked up on every call, so no pointer is kept from one ShowResult to the next.
  GachaResultInitializer* Result() const { return engine->FindComponent<GachaResultInitializer>(); }
  std::string Playing() const {
    return Find("gacha_result/Canvas/Stage")
        ->GetComponent<Platform::Animator>()
        ->CurrentStateName();
  }
  // Waits for the button the animation shows, and taps it.
  void TapWhenShown(const std::string& name) {
    // The name is relative to Stage, so this helper cannot reach the result list or the detail
    // window. If the button does not show within the 600-step bound, the tap is left out and the
    // test continues.
    const std::string path = "gacha_result/Canvas/Stage/" + name;
    ASSERT_TRUE(StepUntil([&] { return Active(path); }, 600)) << name << " never showed";
    Tap(path);
  }
  bool ResultListShown() const { return Active("gacha_result/Canvas/ResultView"); }
  std::vector<Platform::GameObject*> ListedCards() const {
    std::vector<Platform::GameObject*> cards;
    // A missing grid gives an empty vector, so callers check the size before they index into it.
    Platform::GameObject* grid = Find("gacha_result/Canvas/ResultView/Scroll/Grid");
    for (std::size_t i = 0; grid && i < grid->ChildCount(); ++i) cards.push_back(grid->Child(i));
    return cards;
  }
};

// rarities holds one entry per card in draw order, counted from 0, so 3 is a four-star card.
// states is the full expected record: StartAnim and then one state per card, 7 states for 6 cards.
struct RevealCase {
  const char* name;
  std::vector<int> rarities;
  std::vector<std::string> states;
};

// The first card plays NormalAnim or RareAnim; later ones play Result2 and Result1 in turn,
// counted separately for rarity 3 and for the lower ones. In the mixed case 0, 3, 1, 3, 2, 2 the
// opening card moves neither counter, so both kinds begin at Result2: the 3s give RareResult2 and
// RareResult1, while 1, 2, 2 give NormalResult2, NormalResult1 and NormalResult2.
TEST_F(GachaResultTest, TheRevealStatesFollowTheRaritiesAndEachCounterAlternates) {
  const std::vector<RevealCase> cases = {
      {"ten four-star cards",
       {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
       {"StartAnim", "RareAnim", "RareResult2", "RareResult1", "RareResult2", "RareResult1",
        "RareResult2", "RareResult1", "RareResult2", "RareResult1", "RareResult2"}},
      {"one one-star card", {0}, {"StartAnim", "NormalAnim"}},
      {"one four-star card", {3}, {"StartAnim", "RareAnim"}},
      {"mixed: the two counters are independent",
       {0, 3, 1, 3, 2, 2},
       {"StartAnim", "NormalAnim", "RareResult2", "NormalResult2", "RareResult1", "NormalResult1",
        "NormalResult2"}},
  };
  for (const RevealCase& c : cases) {
    std::vector<std::string> ids;
    // Passing the position as n varies the cards within a rarity as far as the catalogue allows.
    for (std::size_t i = 0; i < c.rarities.size(); ++i) ids.push_back(CardOf(c.rarities[i], i));
    ShowResult(ids);
    EXPECT_EQ(Playing(), "StartAnim") << c.name;
    EXPECT_FALSE(Active("gacha_result/Canvas/Stage/StartButton")) << "not before the pack opened";
    TapWhenShown("StartButton");
    // StartButton reveals the first card, so n cards take n - 1 taps here; a single card takes
    // none. One further tap after the last card opens the list.
    for (std::size_t i = 1; i < c.rarities.size(); ++i) TapWhenShown("NextButton");
    EXPECT_FALSE(ResultListShown()) << c.name;
    TapWhenShown("NextButton");
    EXPECT_TRUE(ResultListShown()) << c.name;
    EXPECT_FALSE(Active("gacha_result/Canvas/Stage")) << c.name;
    EXPECT_EQ(Result()->PlayedStates(), c.states) << c.name;
    EXPECT_EQ(ListedCards().size(), c.rarities.size()) << c.name;
  }
}

TEST_F(GachaResultTest, ANormalCardScalesAndFadesInAndATopCardFlashesFirst) {
  ShowResult({CardOf(0), CardOf(3)});
  TapWhenShown("StartButton");
  Platform::GameObject* card = Find("gacha_result/Canvas/Stage/Card");
  auto* picture = card->GetComponent<Platform::RawImage>();
  ASSERT_NE(picture->Texture(), nullptr);
  // Read straight after the tap, while the card is still near its starting scale and almost
  // transparent; the 30 steps below bring both values to 1.
  EXPECT_NEAR(card->Rect().localScale.x, 0.6f, 0.05f);
  EXPECT_LT(picture->Color().a, 0.2f);
  EXPECT_FALSE(Active("gacha_result/Canvas/Stage/NextButton"));
  Step(30);
  EXPECT_NEAR(card->Rect().localScale.x, 1.0f, 1e-3f);
  EXPECT_NEAR(picture->Color().a, 1.0f, 1e-3f);
  EXPECT_FALSE(Active("gacha_result/Canvas/Stage/Card/RareGlow"));

  TapWhenShown("NextButton");
  EXPECT_TRUE(Active("gacha_result/Canvas/Stage/Flash"));
  Step(40);
  EXPECT_FALSE(Active("gacha_result/Canvas/Stage/Flash"));
  EXPECT_TRUE(Active("gacha_result/Canvas/Stage/Card/RareGlow"));
  // The glow is the card's own: it frames the card wherever the card is drawn, and pulses.
  Platform::GameObject* glow = Find("gacha_result/Canvas/Stage/Card/RareGlow");
  const Platform::Rect g = glow->WorldRect();
  const Platform::Rect c = card->WorldRect();
  EXPECT_NEAR(g.Center().x, c.Center().x, 1.0f);
  EXPECT_NEAR(g.Center().y, c.Center().y, 1.0f);
  // The glow is wider than the card by less than 24 units in all, which is about 12 on either side
  // since the centres match.
  EXPECT_GT(g.w, c.w);
  EXPECT_LT(g.w, c.w + 24);
  auto* pulse = glow->GetComponent<Platform::AlphaGroup>();
  ASSERT_NE(pulse, nullptr);
  std::vector<float> alphas;
  for (int i = 0; i < 30; ++i) {
    Step(1);
    alphas.push_back(pulse->Alpha());
  }
  // Compares the highest and lowest of 30 successive frames, so the check does not depend on where
  // in its pulse the glow was when sampling began.
  EXPECT_GT(*std::max_element(alphas.begin(), alphas.end()) -
                *std::min_element(alphas.begin(), alphas.end()),
            0.3f);
}

// A single card is laid out at twice the thumbnail height, 456 against 228. At the picture's 910
// to 654 shape that makes it about 328 wide, and a thumbnail about 164.
TEST_F(GachaResultTest, AOneCardResultShowsItsCardLargeAndSeveralShowThumbnails) {
  struct Case {
    std::size_t cards;
    float pictureHeight;  // canvas units, as laid out
  };
  for (Case c : {Case{1, 456}, Case{3, 228}}) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < c.cards; ++i) ids.push_back(CardOf(1, int(i)));
    ShowResult(ids);
    TapWhenShown("StartButton");
    TapWhenShown("SkipButton");
    ASSERT_TRUE(ResultListShown());
    Step(2);  // laid out
    ASSERT_EQ(ListedCards().size(), c.cards);
    const Platform::Rect picture = ListedCards()[0]->FindChild("Picture")->WorldRect();
    EXPECT_NEAR(picture.h, c.pictureHeight, 0.5f) << c.cards << " cards";
    EXPECT_NEAR(picture.h / picture.w, 910.0f / 654.0f, 0.02f) << "the picture keeps its shape";
  }
}

TEST_F(GachaResultTest, SkipAfterTheFirstRevealListsEveryCard) {
  std::vector<std::string> ids;
  // The rarities cycle through 0, 1 and 2, so the ten cards are a mix of the lower three.
  for (int i = 0; i < 10; ++i) ids.push_back(CardOf(i % 3, i));
  ShowResult(ids);
  TapWhenShown("StartButton");
  TapWhenShown("SkipButton");
  EXPECT_TRUE(ResultListShown());
  EXPECT_EQ(Result()->QueuedCount(), 0u);
  EXPECT_EQ(ListedCards().size(), 10u);
  // The two states are StartAnim and the first card's own; the nine skipped cards reach the list
  // without leaving a state behind.
  EXPECT_EQ(Result()->PlayedStates().size(), 2u) << "nothing more was revealed";
}

TEST_F(GachaResultTest, TheBadgeMarksCardsTheSessionDidNotHoldAlsoWhenDrawnTwice) {
  const std::string held = CardOf(0, 0);
  const std::string fresh = CardOf(1, 0);
  // The session's cards are set before the result starts, which leaves held as a known card and
  // fresh as a new one.
  GameManager::Instance()->SetHoldingCardList(Holdings({held}));
  ShowResult({held, fresh, fresh});
  TapWhenShown("StartButton");
  TapWhenShown("SkipButton");
  auto cards = ListedCards();
  ASSERT_EQ(cards.size(), 3u);
  std::vector<bool> badges;
  // The badge object is the child named Batch. Both copies of fresh must carry it: the first copy
  // in a draw does not make the second count as already held.
  for (auto* c : cards) badges.push_back(c->FindChild("Batch")->ActiveSelf());
  EXPECT_THAT(badges, ::testing::ElementsAre(false, true, true));
}

TEST_F(GachaResultTest, TheDetailWindowShowsTheFrontFirstEveryTimeAndFlipsOnATap) {
  ShowResult({CardOf(2), CardOf(0)});
  TapWhenShown("StartButton");
  TapWhenShown("SkipButton");
  const std::string front = "gacha_result/Canvas/Detail/Window/Front";
  const std::string back = "gacha_result/Canvas/Detail/Window/Back";
  const std::string hint = "gacha_result/Canvas/Detail/Window/TapInfo";
  // The first round closes the window while the back is showing, so the second round proves that
  // opening it again returns to the front and resets the hint.
  for (int round = 0; round < 2; ++round) {
    Step(2);
    Tap("gacha_result/Canvas/ResultView/Scroll/Grid/CardButton");
    EXPECT_TRUE(Active("gacha_result/Canvas/Detail")) << round;
    EXPECT_TRUE(Active(front)) << round;
    EXPECT_FALSE(Active(back)) << round;
    EXPECT_EQ(TextOf(hint), "カードをタップで裏面を表示") << round;
    Step(15);
    Tap(front);
    EXPECT_FALSE(Active(front)) << round;
    EXPECT_TRUE(Active(back)) << round;
    EXPECT_EQ(TextOf(hint), "カードをタップで表面を表示") << round;
    Tap("gacha_result/Canvas/Detail/Window/CloseButton");
    EXPECT_FALSE(Active("gacha_result/Canvas/Detail")) << round;
  }
  // A three-star card has a back picture: it arrives in the window.
  Tap("gacha_result/Canvas/ResultView/Scroll/Grid/CardButton");
  Step(15);
  Tap(front);
  // The back picture may arrive some frames after the flip, so the texture is polled for instead
  // of being read once.
  ASSERT_TRUE(StepUntil(
      [&] { return Find(back)->GetComponent<Platform::RawImage>()->Texture() != nullptr; }));
}

// With no card to reveal the screen still opens, but not even StartAnim is recorded before the
// error popup.
TEST_F(GachaResultTest, AnEmptyDrawShowsTheErrorAndItsCloseLeadsHome) {
  ShowResult({});
  ASSERT_TRUE(UntilPopup("エラーが発生しました。"));
  EXPECT_TRUE(Result()->PlayedStates().empty());
  ClosePopup();
  // Waits for the loading scene to go as well, because the exact scene list checked next would not
  // match while it is still there.
  ASSERT_TRUE(StepUntil([&] { return HasScene("home") && !HasScene("loading"); }));
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("home", "OverlayMenu"));
}

TEST_F(GachaResultTest, ACardMissingFromTheCatalogueIsShownAsThePlaceholder) {
  // The unknown id comes first so that StartButton reveals it. It plays as a normal card with a
  // texture, still takes its place in the list of two, and leaves a log line naming the id.
  ShowResult({"no-such-card", CardOf(0)});
  TapWhenShown("StartButton");
  EXPECT_EQ(Result()->PlayedStates().back(), "NormalAnim");
  EXPECT_NE(Find("gacha_result/Canvas/Stage/Card")->GetComponent<Platform::RawImage>()->Texture(),
            nullptr);
  TapWhenShown("SkipButton");
  EXPECT_EQ(ListedCards().size(), 2u);
  EXPECT_TRUE(Logged("card 'no-such-card' is not in the catalogue"));
}

}  // namespace
