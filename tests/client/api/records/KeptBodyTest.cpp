// Decoding a body the records keep: texts without escapes point into the body where they lie.
// The records must decode exactly as from a plain text (values and error texts alike), must keep
// the body alive as long as any of them lives, and a card copied out of its list must stay valid
// after the list and the body are gone. Run under the asan preset, a text pointing into freed
// memory fails here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/api/records/Card.h"
#include "client/api/records/GachaInfoResponse.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/GetAllCardResponse.h"
#include "client/api/records/JsonDecoder.h"

namespace Corvel::Scripts::Data {
namespace {

using Entity::ICard;
using Response::GetAllCardResponse;

// A body as the HTTP layer hands it over: with spare capacity after the text, or without.
std::shared_ptr<const std::string> Body(const std::string& json, bool spare = true) {
  auto body = std::make_shared<std::string>();
  if (spare) {
    body->reserve(json.size() + 64);
  }
  body->assign(json);
  if (!spare) {
    body->shrink_to_fit();
  }
  return body;
}

std::vector<std::string> Texts(const ICard& card) {
  return {card.Id(),         card.DisplayName(), card.DisplayNameRuby(), card.AssetBundlePath(),
          card.BackImagePath(), card.Description(), card.Birthday(),       card.Height(),
          card.Weight(),     card.Birthplace(),  card.HighSchool(),      card.University(),
          card.Position(),   card.CreatedAt(),   card.UpdatedAt()};
}

// Cards whose sizes differ widely (so the list takes several blocks) with every kind of text:
// plain, empty, escapes of each kind, escapes at the start and at the end, white space around
// the value.
std::string MixedCards(int count) {
  std::string json = R"({"status":"OK","data":[)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ',';
    const std::string n = std::to_string(i);
    json += R"({"id":"c-)" + n + R"(","display_name" : "名前 )" + n + R"(" ,"hiragana_ruby":"",)";
    json += R"("asset_bundle_path":"cards/front/c-)" + n + R"(.jpg","description":)";
    switch (i % 5) {
      case 0: json += R"("\u300c)" + n + R"(\u300dの説明")"; break;
      case 1: json += R"("tab\there, quote \" and slash \\")"; break;
      case 2: json += R"("ends with an escape \\")"; break;
      case 3: json += R"("\ud83d\ude00 emoji")"; break;
      default: json += R"("plain")"; break;
    }
    json += R"(,"rarity":)" + std::to_string(i % 4) + R"(,"position":"\n")";
    if (i % 8 < 3) json += R"(,"university":")" + std::string(200 + i % 300, 'u') + '"';
    json += R"(,"updated_at":"2024-03-10 12:34:56"})";
  }
  return json + "]}";
}

TEST(KeptBody, DecodesTheSameCardsAsAPlainText) {
  const std::string json = MixedCards(700);
  const auto plain = Decode<GetAllCardResponse>(json);
  const auto kept = Decode<GetAllCardResponse>(Body(json));
  const auto unpadded = Decode<GetAllCardResponse>(Body(json, false));
  ASSERT_TRUE(plain.Ok()) << plain.Error();
  ASSERT_TRUE(kept.Ok()) << kept.Error();
  ASSERT_TRUE(unpadded.Ok()) << unpadded.Error();
  const auto a = plain.Value().Data();
  const auto b = kept.Value().Data();
  const auto c = unpadded.Value().Data();
  ASSERT_EQ(a.size(), 700u);
  ASSERT_EQ(b.size(), a.size());
  ASSERT_EQ(c.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(Texts(*b[i]), Texts(*a[i])) << "card " << i;
    EXPECT_EQ(Texts(*c[i]), Texts(*a[i])) << "card " << i;
    EXPECT_EQ(b[i]->Rarity(), a[i]->Rarity());
  }
  EXPECT_EQ(b[0]->Description(), "「0」の説明");
  EXPECT_EQ(b[1]->Description(), "tab\there, quote \" and slash \\");
  EXPECT_EQ(b[2]->Description(), "ends with an escape \\");
  EXPECT_EQ(b[3]->Description(), "\xF0\x9F\x98\x80 emoji");
  EXPECT_EQ(b[699]->Id(), "c-699");
  EXPECT_EQ(b[699]->DisplayName(), "名前 699");
  EXPECT_EQ(b[699]->Position(), "\n");
}

TEST(KeptBody, ACardOutlivesItsListAndTheBody) {
  std::shared_ptr<const ICard> kept;
  std::shared_ptr<const ICard> readEarly;
  {
    auto body = Body(MixedCards(300));
    auto result = Decode<GetAllCardResponse>(body);
    ASSERT_TRUE(result.Ok()) << result.Error();
    const auto cards = result.Value().Data();
    kept = cards.at(257);
    readEarly = cards.at(10);
    EXPECT_EQ(readEarly->Id(), "c-10");  // its string made while the list still lived
  }
  // Later decodes on this thread reuse the parser's buffers.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Decode<GetAllCardResponse>(Body(MixedCards(400))).Ok());
  }
  EXPECT_EQ(kept->Id(), "c-257");
  EXPECT_EQ(kept->DisplayName(), "名前 257");
  EXPECT_EQ(kept->Description(), "ends with an escape \\");
  EXPECT_EQ(kept->AssetBundlePath(), "cards/front/c-257.jpg");
  EXPECT_EQ(kept->DisplayNameRuby(), "");
  EXPECT_EQ(readEarly->Id(), "c-10");
  EXPECT_EQ(readEarly->Description(), "「10」の説明");
}

TEST(KeptBody, ACardCopiedOutOfItsListKeepsItsTexts) {
  std::unique_ptr<Entity::Card> copy;
  std::unique_ptr<Entity::Card> moved;
  {
    auto result = Decode<GetAllCardResponse>(Body(MixedCards(20)));
    ASSERT_TRUE(result.Ok()) << result.Error();
    const auto cards = result.Value().Data();
    const auto* card = dynamic_cast<const Entity::Card*>(cards.at(2).get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Id(), "c-2");
    copy = std::make_unique<Entity::Card>(*card);
    Entity::Card temporary(*dynamic_cast<const Entity::Card*>(cards.at(6).get()));
    moved = std::make_unique<Entity::Card>(std::move(temporary));
  }
  EXPECT_EQ(copy->Id(), "c-2");
  EXPECT_EQ(copy->Description(), "ends with an escape \\");
  EXPECT_EQ(copy->University(), std::string(202, 'u'));
  EXPECT_EQ(moved->Id(), "c-6");
  EXPECT_EQ(moved->Description(), "tab\there, quote \" and slash \\");
}

TEST(KeptBody, NestedAndLineUpCardsOutliveTheirAnswer) {
  std::shared_ptr<const Entity::IHoldingCard> holding;
  std::vector<std::shared_ptr<const ICard>> lineUp;
  {
    auto drawn = Decode<Response::GachaResponse>(Body(
        R"({"data":[{"id":"h1","card_id":"c1","card":{"id":"c1","display_name":"山田 太郎",)"
        R"("description":"\u300c\u300d"}}]})"));
    ASSERT_TRUE(drawn.Ok()) << drawn.Error();
    holding = drawn.Value().Data().at(0);
    auto info = Decode<Response::GachaInfoResponse>(
        Body(R"({"data":{"rate1":"70","cards":[{"id":"g1"},{"id":"g2","position":"投手"}]}})"));
    ASSERT_TRUE(info.Ok()) << info.Error();
    lineUp = info.Value().Data()->Cards();
  }
  EXPECT_EQ(holding->CardEntity().DisplayName(), "山田 太郎");
  EXPECT_EQ(holding->CardEntity().Description(), "「」");
  ASSERT_EQ(lineUp.size(), 2u);
  EXPECT_EQ(lineUp[0]->Id(), "g1");
  EXPECT_EQ(lineUp[1]->Position(), "投手");
}

// A body the records may keep fails exactly as the same text does.
class KeptBodyFailure : public testing::TestWithParam<std::string> {};

TEST_P(KeptBodyFailure, GivesTheSameErrorAsAPlainText) {
  const auto plain = Decode<GetAllCardResponse>(GetParam());
  const auto kept = Decode<GetAllCardResponse>(Body(GetParam()));
  ASSERT_FALSE(plain.Ok());
  ASSERT_FALSE(kept.Ok());
  EXPECT_EQ(kept.Error(), plain.Error());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KeptBodyFailure,
    testing::Values(R"({"data":[{"id":"a"},{"id":7}]})", R"({"data":[{"id":"a","position":null,)"
                                                         R"("description":{"x":"y"}}]})",
                    R"({"data":[{"display_name":["a"]}]})", R"({"data":[{"id":true}]})",
                    R"({"data":[{"id":"bad \x escape"}]})", R"({"data":[{"id":"\ud800"}]})",
                    R"({"data":[{"rarity":"3"}]})", R"({"data":[{"rarity":4294967297}]})",
                    R"({"data":[{"id":"a"},null]})", R"({"data":[{"id":"a"}, 5]})",
                    R"({"data":{"id":"a"}})", R"({"data":[{"id":"a"})", R"({"data":[{"id":"a})",
                    R"({"data":[{"id":"a"}]} trailing)", "", "   "));

TEST(KeptBody, ANullBodyIsAnEmptyAnswer) {
  const auto result = Decode<GetAllCardResponse>(std::shared_ptr<const std::string>());
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error(), "the answer is empty");
}

}  // namespace
}  // namespace Corvel::Scripts::Data
