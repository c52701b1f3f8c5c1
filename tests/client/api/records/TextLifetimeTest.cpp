// Decoded texts live in one block per answer: they must outlive the answer's record, the text the
// answer came from and later decodes on the same thread, for as long as any record holds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/api/records/Card.h"
#include "client/api/records/GetAllCardResponse.h"
#include "client/api/records/JsonDecoder.h"

namespace Corvel::Scripts::Data {
namespace {

std::string CardsAnswer(const std::string& prefix, int count) {
  std::string json = R"({"status":"OK","data":[)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ',';
    json += R"({"id":")" + prefix + std::to_string(i) + R"(","description":"\u300c)" + prefix +
            R"(\u300d with an escape","display_name":"名前)" + std::to_string(i) + R"("})";
  }
  return json + "]}";
}

std::vector<std::shared_ptr<const Entity::ICard>> DecodeCards(const std::string& json) {
  auto result = Decode<Response::GetAllCardResponse>(json);
  EXPECT_TRUE(result.Ok()) << result.Error();
  return result.Ok() ? result.Value().Data() : std::vector<std::shared_ptr<const Entity::ICard>>{};
}

TEST(DecodedText, OutlivesTheAnswerItsTextAndLaterDecodes) {
  std::shared_ptr<const Entity::ICard> kept;
  {
    std::string json = CardsAnswer("first-", 300);
    kept = DecodeCards(json).at(257);
    json.assign(json.size(), 'x');  // the answer's text is gone
  }
  // Later decodes reuse the parser's buffers.
  for (int round = 0; round < 3; ++round) DecodeCards(CardsAnswer("later-", 500));
  EXPECT_EQ(kept->Id(), "first-257");
  EXPECT_EQ(kept->Description(), "「first-」 with an escape");
  EXPECT_EQ(kept->DisplayName(), "名前257");
  EXPECT_EQ(kept->BackImagePath(), "");
}

TEST(DecodedText, ACopiedCardKeepsItsTextsAfterTheOriginalsGo) {
  std::unique_ptr<Entity::Card> copy;
  {
    auto result = Decode<Entity::Card>(R"({"id":"solo","position":"\u6295\u624b"})");
    ASSERT_TRUE(result.Ok()) << result.Error();
    EXPECT_EQ(result.Value().Id(), "solo");  // the original's text made once
    copy = std::make_unique<Entity::Card>(result.Value());
  }
  DecodeCards(CardsAnswer("other-", 50));
  EXPECT_EQ(copy->Id(), "solo");
  EXPECT_EQ(copy->Position(), "投手");
}

TEST(DecodedText, PaddedAndUnpaddedTextDecodeAlike) {
  const std::string plain = CardsAnswer("pad-", 20);
  std::string padded;
  padded.reserve(plain.size() + 64);
  padded = plain;
  auto a = Decode<Response::GetAllCardResponse>(plain);
  auto b = Decode<Response::GetAllCardResponse>(padded, padded.capacity());
  ASSERT_TRUE(a.Ok() && b.Ok());
  ASSERT_EQ(a.Value().Data().size(), b.Value().Data().size());
  for (std::size_t i = 0; i < a.Value().Data().size(); ++i) {
    EXPECT_EQ(a.Value().Data()[i]->Description(), b.Value().Data()[i]->Description());
  }
}

}  // namespace
}  // namespace Corvel::Scripts::Data
