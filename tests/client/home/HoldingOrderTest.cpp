// The holdings orders of the home carousel and the collection, and the carousel's scale rule:
// real Card and HoldingCard records decoded from the server's JSON shape.
#include <gmock/gmock.h>

#include <map>

#include "client/api/records/Card.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/JsonDecoder.h"
#include "client/home/HoldingCardSorter.h"
#include "client/home/HomeCardPresenter.h"
#include "platform/core/Log.h"

using Corvel::Data::Type::SortType;
using Corvel::Presentation::Presenter::Card::HomeCardPresenter;
using Corvel::Scripts::Data::Decode;
using Corvel::Scripts::Data::Entity::Card;
using Corvel::Scripts::Data::Entity::HoldingCard;
using Corvel::Scripts::Domain::HoldingCardSorter;

namespace {

// Feeds hand-made holdings through HoldingCardSorter and compares the order that comes out.
// AddCard fills the map that serves as the catalogue, Holding makes numbered records in server
// order, and Order sorts them with a lookup into that map and returns texts such as "h2:b", which
// name both the holding and its card. A card left out of the map is an unknown one. The carousel's
// limit and scale are checked without a scene.
class HoldingOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sorter remembers across calls which unknown cards it has logged; without this reset an
    // earlier test could swallow the line a later one counts.
    HoldingCardSorter::ResetForTests();
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) { logs.push_back(e.message); });
  }
  // The listener captures this fixture's pointer, so it has to go before the fixture does.
  void TearDown() override { Platform::Log::RemoveListener(logId); }

  void AddCard(const std::string& id, int rarity) {
    auto decoded = Decode<Card>(R"({"id": ")" + id + R"(", "rarity": )" + std::to_string(rarity) + "}");
    ASSERT_TRUE(decoded) << decoded.Error();
    cards[id] = std::make_shared<Card>(decoded.Value());
  }
  // A holding "h<n>" of the card, acquired at `updatedAt`.
  HoldingCardSorter::Holding Holding(const std::string& cardId, const std::string& updatedAt = "") {
    std::string id = "h" + std::to_string(++holdings);
    auto decoded = Decode<HoldingCard>(R"({"id": ")" + id + R"(", "card_id": ")" + cardId +
                                       R"(", "updated_at": ")" + updatedAt + R"("})");
    EXPECT_TRUE(decoded) << decoded.Error();
    return std::make_shared<HoldingCard>(decoded.Value());
  }
  std::vector<std::string> Order(const HoldingCardSorter::HoldingList& list, SortType type) {
    std::vector<std::string> ids;
    auto lookup = [this](const std::string& id) -> HoldingCardSorter::CardPtr {
      auto found = cards.find(id);
      return found == cards.end() ? nullptr : found->second;
    };
    for (const auto& entry : HoldingCardSorter::Sort(list, type, lookup)) {
      ids.push_back(entry.holding->Id() + ":" + entry.holding->CardId());
    }
    return ids;
  }

  std::map<std::string, HoldingCardSorter::CardPtr> cards;
  int holdings = 0;
  std::vector<std::string> logs;
  std::uint64_t logId = 0;
};

TEST_F(HoldingOrderTest, RarityOrderTakesTheHighestFirstThenTheCardIdAsText) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> cards;  // in server order: card id, rarity
    std::vector<std::string> expected;                // card ids in display order
  } cases[] = {
      {"rarities 1, 3, 3, 0 with the rarity-3 ids b then a",
       {{"r1", 1}, {"b", 3}, {"a", 3}, {"r0", 0}},
       {"a", "b", "r1", "r0"}},
      {"ids 10 and 9 of equal rarity: text order", {{"9", 2}, {"10", 2}}, {"10", "9"}},
      {"one rarity, ids out of order", {{"c", 0}, {"a", 0}, {"b", 0}}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    cards.clear();
    HoldingCardSorter::HoldingList list;
    for (const auto& [id, rarity] : c.cards) {
      AddCard(id, rarity);
      list.push_back(Holding(id));
    }
    std::vector<std::string> shown;
    for (const std::string& entry : Order(list, SortType::Rare)) {
      // Holding numbers run on from case to case, so only the card id after the colon is compared:
      // "h4:r0" gives "r0".
      shown.push_back(entry.substr(entry.find(':') + 1));
    }
    EXPECT_EQ(shown, c.expected) << c.what;
    EXPECT_EQ(Order(list, SortType::Name), Order(list, SortType::Rare)) << c.what << ": Name is Rare";
  }
}

TEST_F(HoldingOrderTest, HoldingsOfOneCardStayTogetherInServerOrderAndTheInputIsNotReordered) {
  AddCard("a", 1);
  AddCard("b", 2);
  // Braced elements are evaluated left to right, so the holdings are h1 to h4 by position. Card b
  // has rarity 2 and a has 1, which moves h2 and h4 to the front with their own order kept.
  HoldingCardSorter::HoldingList list{Holding("a"), Holding("b"), Holding("a"), Holding("b")};
  const auto before = list;
  EXPECT_THAT(Order(list, SortType::Rare), ::testing::ElementsAre("h2:b", "h4:b", "h1:a", "h3:a"));
  EXPECT_EQ(list, before);
}

TEST_F(HoldingOrderTest, AcquisitionOrderIsTheUpdatedTextDescendingWhateverTheRarity) {
  AddCard("low", 0);
  AddCard("high", 3);
  // h2 and h3 share the newest text, so they keep server order although h3 has the higher rarity.
  // Text order matches time here because the year comes first and the fields have fixed widths.
  HoldingCardSorter::HoldingList list{Holding("high", "2027-01-01 10:00:00"),
                                      Holding("low", "2027-01-02 09:00:00"),
                                      Holding("high", "2027-01-02 09:00:00"),
                                      Holding("low", "2026-12-31 23:59:59")};
  EXPECT_THAT(Order(list, SortType::Get),
              ::testing::ElementsAre("h2:low", "h3:high", "h1:high", "h4:low"));
}

TEST_F(HoldingOrderTest, AHoldingOfAnUnknownCardGoesLastAndIsLoggedOnce) {
  AddCard("a", 0);
  AddCard("b", 3);
  HoldingCardSorter::HoldingList list{Holding("gone"), Holding("a"), Holding("lost"),
                                      Holding("b"), Holding("gone")};
  // Known cards come first by rarity. h1, h3 and h5 keep server order: sorting the unknown ids as
  // text would have put h5 before h3.
  EXPECT_THAT(Order(list, SortType::Rare),
              ::testing::ElementsAre("h4:b", "h2:a", "h1:gone", "h3:lost", "h5:gone"));
  // Two holdings of gone in two sorts make four chances to log it, and one line is expected.
  Order(list, SortType::Rare);
  int gone = 0;
  for (const std::string& line : logs) gone += line.find("card gone ") != std::string::npos;
  EXPECT_EQ(gone, 1) << ::testing::PrintToString(logs);
}

TEST_F(HoldingOrderTest, TheCarouselShowsTheTenRarestAndLeavesOutTheLastCommonOnes) {
  // Twelve different cards with rarities 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, in a shuffled order.
  const std::vector<std::pair<std::string, int>> given = {
      {"c05", 1}, {"c11", 0}, {"c02", 3}, {"c09", 0}, {"c03", 2}, {"c01", 3},
      {"c07", 1}, {"c12", 0}, {"c04", 2}, {"c06", 1}, {"c10", 2}, {"c08", 1}};
  HoldingCardSorter::HoldingList list;
  for (const auto& [id, rarity] : given) {
    AddCard(id, rarity);
    list.push_back(Holding(id));
  }
  auto lookup = [this](const std::string& id) { return cards.at(id); };
  std::vector<std::string> shown;
  for (const auto& entry : HoldingCardSorter::Sort(list, SortType::Rare, lookup)) {
    // Rarities 3, 2 and 1 take 2 + 3 + 4 = 9 of the ten places, so one rarity-0 card still fits:
    // c09, the first of c09, c11 and c12 by id.
    if (shown.size() < HomeCardPresenter::MaxCards) shown.push_back(entry.holding->CardId());
  }
  EXPECT_THAT(shown, ::testing::ElementsAre("c01", "c02", "c03", "c04", "c10", "c05", "c06",
                                            "c07", "c08", "c09"));
}

// The scale drops by 0.0006 per unit of distance on either side: 1.02 - 0.0006 * 600 = 0.66, and
// at 1700 it reaches 0. Further out the same line would go negative, -0.0003 at 1700.5, which the
// tolerance of 1e-5 would catch, so the zeros there show that it is held at 0.
TEST_F(HoldingOrderTest, TheCarouselScaleFallsFromTheReferencePointToNothingAt1700) {
  struct Case {
    float distance;
    float scale;
  } cases[] = {{0, 1.02f},      {-0.0f, 1.02f}, {600, 0.66f},  {-600, 0.66f}, {1200, 0.3f},
               {1450, 0.15f},   {1700, 0.0f},   {-1700, 0.0f}, {1700.5f, 0}, {5000, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(HomeCardPresenter::ScaleAt(c.distance), c.scale, 1e-5) << c.distance;
  }
}

}  // namespace
