// The card list through the request layer: the records point into the HTTP body where they can,
// so they must keep it after the request and its routine are gone and later answers have reused
// the memory. Under the asan preset, a card text pointing into a freed body fails here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "client/api/CardController.h"
#include "client/api/records/ICard.h"

namespace ApiTest {
namespace {

using Corvel::Scripts::Controller::CardController;
using Corvel::Scripts::Data::Entity::ICard;

std::string CardsAnswer(const std::string& prefix, int count) {
  std::string json = R"({"status":"OK","message":"","data":[)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ',';
    const std::string id = prefix + std::to_string(i);
    json += R"({"id":")" + id + R"(","display_name":"山田 太郎","description":"\u300c)" + id +
            R"(\u300d","asset_bundle_path":"cards/front/)" + id + R"(.jpg","rarity":2})";
  }
  return json + "]}";
}

class CardListAnswerTest : public RequestLayerTest {
 protected:
  std::vector<std::shared_ptr<const ICard>> FetchCards() {
    std::vector<std::shared_ptr<const ICard>> cards;
    bool done = false;
    CardController::GetAllCardList(
        [&](const std::vector<std::shared_ptr<const ICard>>& list) {
          cards = list;
          done = true;
        },
        [&](const std::string& error) {
          ADD_FAILURE() << error;
          done = true;
        });
    EXPECT_TRUE(StepUntil([&] { return done; }));
    return cards;
  }
};

TEST_F(CardListAnswerTest, CardsOutliveTheirRequestAndLaterAnswers) {
  server->Respond([](const SeenRequest&) { return Answer{200, CardsAnswer("first-", 2000), false}; });
  std::vector<std::shared_ptr<const ICard>> kept = FetchCards();
  ASSERT_EQ(kept.size(), 2000u);
  // Later answers reuse freed memory; the first list's request is long gone.
  server->Respond([](const SeenRequest&) { return Answer{200, CardsAnswer("later-", 3000), false}; });
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(FetchCards().size(), 3000u);
  }
  engine->RunFrames(3);

  const std::shared_ptr<const ICard> card = kept.at(1234);
  kept.clear();  // the one card alone keeps its list and texts
  EXPECT_EQ(card->Id(), "first-1234");
  EXPECT_EQ(card->DisplayName(), "山田 太郎");
  EXPECT_EQ(card->Description(), "「first-1234」");
  EXPECT_EQ(card->AssetBundlePath(), "cards/front/first-1234.jpg");
  EXPECT_EQ(card->Rarity(), 2);
  EXPECT_EQ(card->Position(), "");
}

}  // namespace
}  // namespace ApiTest
