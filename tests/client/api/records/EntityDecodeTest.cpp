// Decoding of the entity records: every member lands in its accessor, the flags that the app reads
// as booleans, nested records and text beyond ASCII.
#include <gtest/gtest.h>

#include <string>

#include "DecodeTestSupport.h"
#include "client/api/records/Card.h"
#include "client/api/records/GachaInfo.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/Market.h"
#include "client/api/records/MarketByUser.h"
#include "client/api/records/MarketItem.h"
#include "client/api/records/Timeline.h"
#include "client/api/records/User.h"

namespace Corvel::Scripts::Data::Entity {
namespace {

using Testing::DecodeOk;

// Nearly every value is different, so a key stored into the wrong member shows up as a wrong
// accessor. Note that height and weight are texts with their units, while uniform_number, is_valid
// and rarity are integers.
TEST(CardDecode, EveryMemberReachesItsProperty) {
  const Card card = DecodeOk<Card>(R"({
    "id": "c-0042", "display_name": "山田 太郎", "hiragana_ruby": "やまだ たろう",
    "asset_bundle_path": "cards/front/42.jpg", "back_image_path": "cards/back/42.jpg",
    "description": "俊足の外野手", "uniform_number": 51, "is_valid": 1, "rarity": 3,
    "birthday": "1995-04-01", "height": "180cm", "weight": "75kg", "birthplace": "北海道",
    "high_school": "札幌南高校", "university": "北大", "position": "外野手",
    "created_at": "2023-01-02 03:04:05", "updated_at": "2023-06-07 08:09:10"})");
  EXPECT_EQ(card.Id(), "c-0042");
  EXPECT_EQ(card.DisplayName(), "山田 太郎");
  // The key is hiragana_ruby, although the accessor is named after the display name.
  EXPECT_EQ(card.DisplayNameRuby(), "やまだ たろう");
  EXPECT_EQ(card.AssetBundlePath(), "cards/front/42.jpg");
  EXPECT_EQ(card.BackImagePath(), "cards/back/42.jpg");
  EXPECT_EQ(card.Description(), "俊足の外野手");
  EXPECT_EQ(card.UniformNumber(), 51);
  EXPECT_TRUE(card.IsValid());
  EXPECT_EQ(card.Rarity(), 3);
  EXPECT_EQ(card.Birthday(), "1995-04-01");
  EXPECT_EQ(card.Height(), "180cm");
  EXPECT_EQ(card.Weight(), "75kg");
  EXPECT_EQ(card.Birthplace(), "北海道");
  EXPECT_EQ(card.HighSchool(), "札幌南高校");
  EXPECT_EQ(card.University(), "北大");
  EXPECT_EQ(card.Position(), "外野手");
  EXPECT_EQ(card.CreatedAt(), "2023-01-02 03:04:05");
  EXPECT_EQ(card.UpdatedAt(), "2023-06-07 08:09:10");
}

// A missing member is no error: texts stay empty, numbers stay 0 and the flag reads false. Callers
// therefore cannot tell a missing rarity from a rarity of 0.
TEST(CardDecode, MissingMembersKeepDefaults) {
  const Card card = DecodeOk<Card>(R"({"id":"only"})");
  EXPECT_EQ(card.Id(), "only");
  EXPECT_EQ(card.DisplayName(), "");
  EXPECT_EQ(card.BackImagePath(), "");
  EXPECT_EQ(card.UniformNumber(), 0);
  EXPECT_EQ(card.Rarity(), 0);
  EXPECT_FALSE(card.IsValid());
}

TEST(CardDecode, EscapesAndSurrogatePairsBecomeUtf8) {
  const Card card =
      DecodeOk<Card>(R"({"display_name":"\u3042\u3044","description":"a\"b\\c\/d\n\t\ud83d\ude00",)"
                     R"("position":"\u6295\u624b"})");
  EXPECT_EQ(card.DisplayName(), "あい");
  EXPECT_EQ(card.Description(), "a\"b\\c/d\n\t\xF0\x9F\x98\x80");
  EXPECT_EQ(card.Position(), "投手");
}

TEST(CardDecode, EscapedKeyIsTheSameKey) {
  EXPECT_EQ(DecodeOk<Card>(R"({"\u0069d":"esc"})").Id(), "esc");
}

struct FlagCase {
  // The server sends these flags as integers, not as true or false.
  int raw;
  bool expected;
};

class ValidityFlag : public testing::TestWithParam<FlagCase> {};

// The flag means greater than zero, not different from zero: 2 gives true but -1 gives false. Card
// and Market must follow the same rule, so both are checked with each value.
TEST_P(ValidityFlag, IsTrueAboveZero) {
  const std::string raw = std::to_string(GetParam().raw);
  EXPECT_EQ(DecodeOk<Card>(R"({"is_valid":)" + raw + "}").IsValid(), GetParam().expected);
  EXPECT_EQ(DecodeOk<Market>(R"({"is_sold":)" + raw + "}").IsSold(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, ValidityFlag,
                         testing::Values(FlagCase{0, false}, FlagCase{1, true}, FlagCase{2, true},
                                         FlagCase{-1, false}));

// A missing, an empty and a null id all mean that no account is linked; any of them taken for a
// link would show the user as signed in with Google.
TEST(UserDecode, GoogleLinkFollowsTheAuthId) {
  EXPECT_FALSE(DecodeOk<User>(R"({"id":"u1"})").IsGoogleAuth());
  EXPECT_FALSE(DecodeOk<User>(R"({"google_auth_id":""})").IsGoogleAuth());
  EXPECT_FALSE(DecodeOk<User>(R"({"google_auth_id":null})").IsGoogleAuth());
  EXPECT_TRUE(DecodeOk<User>(R"({"google_auth_id":"1098"})").IsGoogleAuth());
}

TEST(UserDecode, MembersAndNameChangeInMemory) {
  User user = DecodeOk<User>(R"({"id":"u1","name":"たろう","short_message":"よろしく",)"
                             R"("google_auth_id":"g","mybest_1":"c1","coin":1200,"score":-5,)"
                             R"("created_at":"c","updated_at":"u"})");
  EXPECT_EQ(user.Id(), "u1");
  EXPECT_EQ(user.Name(), "たろう");
  EXPECT_EQ(user.ShortMessage(), "よろしく");
  EXPECT_EQ(user.Coin(), 1200);
  EXPECT_EQ(user.Score(), -5);
  EXPECT_EQ(user.CreatedAt(), "c");
  EXPECT_EQ(user.UpdatedAt(), "u");
  // The name is changed through the interface and read back through the record, which shows that
  // both use the same stored text.
  IUser& asInterface = user;
  asInterface.SetName("じろう");
  EXPECT_EQ(user.Name(), "じろう");
}

// The nested records carry only some of their members, and "deleted_at" is null; neither stops the
// decode. The owner and the card keep their own id, apart from the user_id and card_id texts
// beside them.
TEST(HoldingCardDecode, NestedOwnerAndCard) {
  const HoldingCard holding = DecodeOk<HoldingCard>(R"({
    "id":"h1","user_id":"u1","card_id":"c7","receipt_id":"r9","created_at":"t1",
    "updated_at":"t2","deleted_at":null,
    "user":{"id":"u1","name":"花子","coin":30},
    "card":{"id":"c7","rarity":2,"display_name":"鈴木"}})");
  EXPECT_EQ(holding.Id(), "h1");
  EXPECT_EQ(holding.UserId(), "u1");
  EXPECT_EQ(holding.CardId(), "c7");
  EXPECT_EQ(holding.ReceiptId(), "r9");
  EXPECT_EQ(holding.CreatedAt(), "t1");
  EXPECT_EQ(holding.UpdatedAt(), "t2");
  EXPECT_EQ(holding.User().Name(), "花子");
  EXPECT_EQ(holding.User().Coin(), 30);
  EXPECT_EQ(holding.CardEntity().Rarity(), 2);
  EXPECT_EQ(holding.CardEntity().DisplayName(), "鈴木");
}

// When a key comes twice the last one wins as a whole. The second card has no rarity, so 0 shows
// that the nested record was reset first; filling it in place would leave the 3 of the old card.
TEST(HoldingCardDecode, RepeatedNestedMemberDoesNotMixTheTwo) {
  const HoldingCard holding =
      DecodeOk<HoldingCard>(R"({"card":{"id":"old","rarity":3},"card":{"id":"new"}})");
  EXPECT_EQ(holding.CardEntity().Id(), "new");
  EXPECT_EQ(holding.CardEntity().Rarity(), 0);
}

// The holding is read from "disposalHoldingCard" only, although the other keys of this record use
// underscores. The id in disposal_distribution_card_id is a member of its own and is not taken
// from the nested holding.
TEST(MarketDecode, ReadsTheCamelCaseHoldingOnly) {
  const Market market = DecodeOk<Market>(R"({
    "id":"m1","disposal_user_id":"u2","disposal_user":{"id":"u2","name":"売り手"},
    "purchase_user_id":"","disposal_distribution_card_id":"h5",
    "disposalHoldingCard":{"id":"h5","card_id":"c3"},"price":9999,"is_sold":0,
    "created_at":"a","updated_at":"b"})");
  EXPECT_EQ(market.Id(), "m1");
  EXPECT_EQ(market.DisposalUserId(), "u2");
  EXPECT_EQ(market.DisposalUser().Name(), "売り手");
  EXPECT_EQ(market.PurchaseUserId(), "");
  EXPECT_EQ(market.DisposalDistributionCardId(), "h5");
  EXPECT_EQ(market.DisposalHoldingCard().Id(), "h5");
  EXPECT_EQ(market.DisposalHoldingCard().CardId(), "c3");
  EXPECT_EQ(market.Price(), 9999);
  EXPECT_FALSE(market.IsSold());
  EXPECT_EQ(market.CreatedAt(), "a");
  EXPECT_EQ(market.UpdatedAt(), "b");

  // The underscore spelling is skipped like any unknown key, so the decode succeeds and the
  // holding stays at its defaults. Changing the key in the field table would lose the holding
  // without any error.
  const Market snake =
      DecodeOk<Market>(R"({"id":"m2","disposal_holding_card":{"id":"h6","card_id":"c4"}})");
  EXPECT_EQ(snake.Id(), "m2");
  EXPECT_EQ(snake.DisposalHoldingCard().Id(), "");
  EXPECT_EQ(snake.DisposalHoldingCard().CardId(), "");
}

// These records have no nested parts. The slash in "m/1" must come through unchanged, because
// decoding does not treat an id as part of a path.
TEST(SmallRecordsDecode, MarketByUserMarketItemTimeline) {
  const MarketByUser own = DecodeOk<MarketByUser>(
      R"({"market_id":"m/1","holding_card_id":"h1","price":10,"card_id":"c1","created_at":"t"})");
  EXPECT_EQ(own.MarketId(), "m/1");
  EXPECT_EQ(own.HoldingCardId(), "h1");
  EXPECT_EQ(own.Price(), 10);
  EXPECT_EQ(own.CardId(), "c1");
  EXPECT_EQ(own.CreatedAt(), "t");

  const MarketItem item = DecodeOk<MarketItem>(
      R"({"market_id":"m2","user_id":"u3","user_name":"名前","short_message":"ひとこと",)"
      R"("card_id":"c9","price":1})");
  EXPECT_EQ(item.MarketId(), "m2");
  EXPECT_EQ(item.UserId(), "u3");
  EXPECT_EQ(item.UserName(), "名前");
  EXPECT_EQ(item.ShortMessage(), "ひとこと");
  EXPECT_EQ(item.CardId(), "c9");
  EXPECT_EQ(item.Price(), 1);

  const Timeline line = DecodeOk<Timeline>(
      R"({"message":"花子さんが★4を引きました","user_name":"花子","thumbnail_url":"https://x/t.png",)"
      R"("card_id":"c4"})");
  EXPECT_EQ(line.Message(), "花子さんが★4を引きました");
  EXPECT_EQ(line.UserName(), "花子");
  EXPECT_EQ(line.ThumbnailUrl(), "https://x/t.png");
  EXPECT_EQ(line.CardId(), "c4");
}

// The rates are texts and are handed on exactly as sent: "60.0" keeps its zero and "8" gets none.
// A caller that needs numbers must convert them itself.
TEST(GachaInfoDecode, RatesAsTextAndTheLineUp) {
  const GachaInfo info =
      DecodeOk<GachaInfo>(R"({"rate1":"60.0","rate2":"30.5","rate3":"8","rate4":"1.5",)"
                          R"("cards":[{"id":"c1","rarity":0},{"id":"c2","rarity":3}]})");
  EXPECT_EQ(info.Rate1(), "60.0");
  EXPECT_EQ(info.Rate2(), "30.5");
  EXPECT_EQ(info.Rate3(), "8");
  EXPECT_EQ(info.Rate4(), "1.5");
  const auto cards = info.Cards();
  // Stops the test on a wrong size, since the lines below index into the list.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->Id(), "c1");
  EXPECT_EQ(cards[1]->Rarity(), 3);
  // A new list each time, the same card objects in it.
  EXPECT_EQ(info.Cards()[1].get(), cards[1].get());
}

// Missing, null and [] must look the same to a caller, so that it can go through the list without
// a check.
TEST(GachaInfoDecode, NoCardsMemberGivesAnEmptyList) {
  EXPECT_TRUE(DecodeOk<GachaInfo>(R"({"rate1":"100"})").Cards().empty());
  EXPECT_TRUE(DecodeOk<GachaInfo>(R"({"cards":null})").Cards().empty());
  EXPECT_TRUE(DecodeOk<GachaInfo>(R"({"cards":[]})").Cards().empty());
}

}  // namespace
}  // namespace Corvel::Scripts::Data::Entity
