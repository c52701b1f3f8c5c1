// Decoding of the response records: the envelope, every kind of payload, answers that report a
// failure in their envelope, and members the records do not declare.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "DecodeTestSupport.h"
#include "client/api/records/ContainsUserResponse.h"
#include "client/api/records/CreateMarketResponse.h"
#include "client/api/records/DeleteMarketResponse.h"
#include "client/api/records/FileSizeResponse.h"
#include "client/api/records/GachaInfoResponse.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/GetAllCardResponse.h"
#include "client/api/records/GetDistributionCardByUserResponse.h"
#include "client/api/records/GetHoldingCardsResponse.h"
#include "client/api/records/IsLoginResponse.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/LoginBonusResponse.h"
#include "client/api/records/MarketBuyItemResponse.h"
#include "client/api/records/MarketByUserResponse.h"
#include "client/api/records/MarketItemResponse.h"
#include "client/api/records/MarketResponse.h"
#include "client/api/records/MasterResponse.h"
#include "client/api/records/NonceResponse.h"
#include "client/api/records/TimelineResponse.h"
#include "client/api/records/UserNameChangeResponse.h"
#include "client/api/records/UserResponse.h"

namespace Corvel::Scripts::Data::Response {
namespace {

using Testing::DecodeOk;

// Feeds literal JSON answers through DecodeOk into typed response records and checks what their
// accessors return. The envelope's status and message are read on the same record as the payload,
// which Data() hands out as a flag, a number, a text, a shared record or a list of shared records.
// The tests go from the envelope to payload defaults, to each payload kind, to the rules for
// unknown, null and repeated members, and end with records that must survive later decodes. A
// decode that is expected to fail calls Decode itself and looks at Ok().
TEST(EnvelopeDecode, StatusAndMessage) {
  const auto ok = DecodeOk<IsLoginResponse>(R"({"status":"OK","message":"","data":true})");
  EXPECT_TRUE(ok.IsSuccess());
  EXPECT_EQ(ok.Status(), "OK");
  EXPECT_TRUE(ok.Data());

  // No "data" member here, so the flag checked below is the default false rather than a decoded
  // one.
  const auto failed =
      DecodeOk<IsLoginResponse>(R"({"status":"NG","message":"トークンが不正です"})");
  EXPECT_FALSE(failed.IsSuccess());
  EXPECT_EQ(failed.Status(), "NG");
  EXPECT_EQ(failed.ErrorMessage(), "トークンが不正です");
  EXPECT_FALSE(failed.Data());

  // Success needs the exact text "OK": lower case, a trailing space and a missing status all count
  // as failure, and none of the three is a decode error.
  EXPECT_FALSE(DecodeOk<IsLoginResponse>(R"({"status":"ok"})").IsSuccess());
  EXPECT_FALSE(DecodeOk<IsLoginResponse>(R"({"status":"OK "})").IsSuccess());
  EXPECT_FALSE(DecodeOk<IsLoginResponse>(R"({})").IsSuccess());
}

// An answer whose envelope reports a failure and that carries no payload: every payload is at
// its default, never absent.
TEST(EnvelopeDecode, FailureWithoutPayloadGivesDefaults) {
  // One text serves all the records because it holds nothing but envelope members, so whatever
  // Data() returns below was not read from the answer.
  const std::string failure = R"({"status":"ERROR","message":"メンテナンス中"})";
  // Data() is dereferenced without a null check. Callers may do the same after a failed answer,
  // because the record behind the pointer exists with empty fields.
  EXPECT_EQ(DecodeOk<UserResponse>(failure).Data()->Id(), "");
  EXPECT_EQ(DecodeOk<UserResponse>(failure).Data()->Coin(), 0);
  EXPECT_FALSE(DecodeOk<UserNameChangeResponse>(failure).Data());
  EXPECT_TRUE(DecodeOk<GetHoldingCardsResponse>(failure).Data().empty());
  EXPECT_FALSE(DecodeOk<LoginBonusResponse>(failure).Data());
  EXPECT_TRUE(DecodeOk<GetAllCardResponse>(failure).Data().empty());
  EXPECT_TRUE(DecodeOk<GetDistributionCardByUserResponse>(failure).Data().empty());
  // An exact comparison is fine for a default zero, which involves no rounding.
  EXPECT_EQ(DecodeOk<FileSizeResponse>(failure).Data(), 0.0f);
  EXPECT_TRUE(DecodeOk<GachaResponse>(failure).Data().empty());
  EXPECT_EQ(DecodeOk<GachaInfoResponse>(failure).Data()->Rate1(), "");
  EXPECT_TRUE(DecodeOk<GachaInfoResponse>(failure).Data()->Cards().empty());
  EXPECT_TRUE(DecodeOk<TimelineResponse>(failure).Data().empty());
  EXPECT_TRUE(DecodeOk<MarketItemResponse>(failure).Data().empty());
  EXPECT_TRUE(DecodeOk<MarketByUserResponse>(failure).Data().empty());
  EXPECT_EQ(DecodeOk<CreateMarketResponse>(failure).Data()->Id(), "");
  EXPECT_FALSE(DecodeOk<DeleteMarketResponse>(failure).Data());
  // The defaults reach down into nested records: User() on a holding that was never in the answer
  // still gives a user, with an empty id.
  const auto bought = DecodeOk<MarketBuyItemResponse>(failure);
  EXPECT_EQ(bought.Data()->Id(), "");
  EXPECT_EQ(bought.Data()->CardId(), "");
  EXPECT_EQ(bought.Data()->User().Id(), "");
  EXPECT_TRUE(DecodeOk<MarketResponse>(failure).Data().empty());
  EXPECT_FALSE(DecodeOk<ContainsUserResponse>(failure).Data());
  EXPECT_EQ(DecodeOk<NonceResponse>(failure).Data(), "");
  // The server's message stays readable on the same record whose payload fell back to its default.
  EXPECT_EQ(DecodeOk<NonceResponse>(failure).ErrorMessage(), "メンテナンス中");
}

// Boolean payloads come from "result" in some answers and from "data" in others, while the caller
// reads them through Data() either way. A record bound to the wrong member would decode without an
// error and give false, so each one is checked with true.
TEST(PayloadDecode, ResultMembersAndData) {
  EXPECT_TRUE(DecodeOk<LoginBonusResponse>(R"({"status":"OK","result":true})").Data());
  EXPECT_TRUE(DecodeOk<DeleteMarketResponse>(R"({"status":"OK","result":true})").Data());
  // The status is left out on purpose: the payload is decoded whether or not the envelope reports
  // success.
  EXPECT_TRUE(DecodeOk<ContainsUserResponse>(R"({"result":true})").Data());
  // The bonus lives under "result" only; a "data" beside it is an unknown member.
  EXPECT_FALSE(DecodeOk<LoginBonusResponse>(R"({"status":"OK","data":true})").Data());
  EXPECT_TRUE(DecodeOk<UserNameChangeResponse>(R"({"status":"OK","data":true})").Data());
  EXPECT_EQ(DecodeOk<NonceResponse>(R"({"status":"OK","data":"n-12ab"})").Data(), "n-12ab");
  // The version sits at the top level beside the status, not under "data", and has its own
  // accessor.
  EXPECT_EQ(DecodeOk<MasterResponse>(R"({"version":"1.0.0","status":"OK"})").Version(), "1.0.0");
}

TEST(PayloadDecode, FileSizeIsAFloat) {
  // 12.345 has no exact binary form, so the comparison allows for the rounding of a float.
  EXPECT_FLOAT_EQ(DecodeOk<FileSizeResponse>(R"({"status":"OK","data":12.345})").Data(), 12.345f);
  // A JSON number without a decimal point must be accepted for a float member too; 50 becomes
  // 50.0.
  EXPECT_FLOAT_EQ(DecodeOk<FileSizeResponse>(R"({"data":50})").Data(), 50.0f);
  EXPECT_FLOAT_EQ(DecodeOk<FileSizeResponse>(R"({"data":0})").Data(), 0.0f);
  // Sign and exponent are both applied: -1.5e2 is -1.5 times 100, so -150.
  EXPECT_FLOAT_EQ(DecodeOk<FileSizeResponse>(R"({"data":-1.5e2})").Data(), -150.0f);
}

TEST(PayloadDecode, UserIsSharedAndItsNameChangeIsSeenThroughIt) {
  const auto response =
      DecodeOk<UserResponse>(R"({"status":"OK","data":{"id":"u1","name":"太郎","coin":40}})");
  // This copies the pointer, not the user. Although the response is const, the user behind it can
  // still be changed.
  const auto user = response.Data();
  EXPECT_EQ(user->Id(), "u1");
  EXPECT_EQ(user->Coin(), 40);
  user->SetName("次郎");
  // Data() is called again to show that the response hands out the same user, so the new name is
  // visible to every holder of the pointer.
  EXPECT_EQ(response.Data()->Name(), "次郎");
}

TEST(PayloadDecode, HoldingsListInOrderWithNestedRecords) {
  // The three entries carry different optional members: the first has a nested user and card, the
  // second a date, the third neither. Values must not leak from one entry into the next.
  const auto response = DecodeOk<GachaResponse>(R"({"status":"OK","message":"","data":[
      {"id":"h1","card_id":"c3","user":{"id":"u1"},"card":{"id":"c3","rarity":3}},
      {"id":"h2","card_id":"c1","updated_at":"2024-01-01"},
      {"id":"h3","card_id":"c3"}]})");
  const auto holdings = response.Data();
  // ASSERT rather than EXPECT, since the lines below index into the list and would read past its
  // end if it were shorter.
  ASSERT_EQ(holdings.size(), 3u);
  EXPECT_EQ(holdings[0]->Id(), "h1");
  EXPECT_EQ(holdings[0]->User().Id(), "u1");
  EXPECT_EQ(holdings[0]->CardEntity().Rarity(), 3);
  EXPECT_EQ(holdings[1]->UpdatedAt(), "2024-01-01");
  EXPECT_EQ(holdings[2]->Id(), "h3");
  // Data() builds a new list of the same shared holdings.
  auto again = response.Data();
  again.clear();
  EXPECT_EQ(response.Data().size(), 3u);
  // Comparing addresses proves that both lists share the same holding; equal ids would also pass
  // for a copy.
  EXPECT_EQ(response.Data()[0].get(), holdings[0].get());
}

TEST(PayloadDecode, OtherLists) {
  const auto cards = DecodeOk<GetAllCardResponse>(
      R"({"status":"OK","data":[{"id":"c1","display_name":"\u5c71\u7530"},{"id":"c2"}]})");
  ASSERT_EQ(cards.Data().size(), 2u);
  EXPECT_EQ(cards.Data()[0]->DisplayName(), "山田");

  const auto markets = DecodeOk<MarketItemResponse>(
      R"({"data":[{"market_id":"m1","price":5},{"market_id":"m2","price":9999}]})");
  ASSERT_EQ(markets.Data().size(), 2u);
  EXPECT_EQ(markets.Data()[1]->Price(), 9999);

  const auto own = DecodeOk<MarketByUserResponse>(R"({"data":[{"market_id":"m3"}]})");
  ASSERT_EQ(own.Data().size(), 1u);
  EXPECT_EQ(own.Data()[0]->MarketId(), "m3");

  const auto lines = DecodeOk<TimelineResponse>(R"({"data":[{"message":"a"},{"message":"b"}]})");
  ASSERT_EQ(lines.Data().size(), 2u);
  EXPECT_EQ(lines.Data()[1]->Message(), "b");

  // Member names are matched as the server spells them, camel case beside snake case in one
  // record. The number 1 in "is_sold" must read as true.
  const auto full = DecodeOk<MarketResponse>(
      R"({"data":[{"id":"m1","disposalHoldingCard":{"id":"h1"},"is_sold":1}]})");
  ASSERT_EQ(full.Data().size(), 1u);
  EXPECT_TRUE(full.Data()[0]->IsSold());
  EXPECT_EQ(full.Data()[0]->DisposalHoldingCard().Id(), "h1");

  // The payload is a single object here, not a list, so Data() is used as a pointer.
  const auto created = DecodeOk<CreateMarketResponse>(R"({"data":{"id":"m9","price":300}})");
  EXPECT_EQ(created.Data()->Price(), 300);

  const auto info = DecodeOk<GachaInfoResponse>(
      R"({"data":{"rate4":"3.0","cards":[{"id":"c1"},{"id":"c2"},{"id":"c3"}]}})");
  // The rate is text, so "3.0" keeps its trailing zero; a number would not preserve it.
  EXPECT_EQ(info.Data()->Rate4(), "3.0");
  EXPECT_EQ(info.Data()->Cards().size(), 3u);
}

TEST(MemberRules, UnknownMembersOfEveryShapeAreIgnoredAndOrderIsFree) {
  // Skipped values still have to be passed over correctly: nested arrays, a null, 1.5e300, which
  // is too large for a float, and a "count" beyond 64 bits. None of them may fail the decode. The
  // status follows the data, and "id" follows "card_id", so no member may rely on an earlier one.
  const auto response = DecodeOk<MarketBuyItemResponse>(R"({
      "extra": {"deep": [[1, 2, {"x": null}], "s", 1.5e300, true]},
      "data": {"unknown": [], "card_id": "c5", "id": "h8", "card": {"more": {"a": 1}, "id": "c5"}},
      "count": 99999999999999999999999,
      "message": "",
      "status": "OK",
      "trailer": "\u3042"})");
  EXPECT_TRUE(response.IsSuccess());
  EXPECT_EQ(response.Data()->Id(), "h8");
  EXPECT_EQ(response.Data()->CardId(), "c5");
  // The nested card has an unknown object before its id, so skipping works inside nested records
  // as well.
  EXPECT_EQ(response.Data()->CardEntity().Id(), "c5");
}

TEST(MemberRules, NullIsTreatedAsAbsent) {
  const auto response = DecodeOk<UserResponse>(
      R"({"status":null,"message":null,"data":{"id":"u1","name":null,"coin":null}})");
  // A null status leaves the text empty instead of failing the decode, so such an answer does not
  // count as a success.
  EXPECT_EQ(response.Status(), "");
  EXPECT_EQ(response.Data()->Id(), "u1");
  EXPECT_EQ(response.Data()->Name(), "");
  EXPECT_EQ(response.Data()->Coin(), 0);
  // A null payload behaves like a missing one at both levels: the single record exists with
  // defaults and the list is empty.
  EXPECT_EQ(DecodeOk<UserResponse>(R"({"data":null})").Data()->Id(), "");
  EXPECT_TRUE(DecodeOk<GetAllCardResponse>(R"({"data":null})").Data().empty());
}

TEST(MemberRules, RepeatedMemberLastOneWins) {
  // Both the status and the list are repeated. The second list must replace the first: appending
  // would give three cards, while the expected result is the one card "c".
  const auto response = DecodeOk<GetAllCardResponse>(
      R"({"status":"NG","data":[{"id":"a"},{"id":"b"}],"status":"OK","data":[{"id":"c"}]})");
  EXPECT_TRUE(response.IsSuccess());
  ASSERT_EQ(response.Data().size(), 1u);
  EXPECT_EQ(response.Data()[0]->Id(), "c");
}

TEST(DecoderReuse, LaterDecodesDoNotDisturbEarlierRecords) {
  // This record stays alive across the decodes below, and its texts are first read after them.
  const auto first = DecodeOk<GetAllCardResponse>(R"({"data":[{"id":"first","position":"捕手"}]})");
  std::string big = R"({"data":[)";
  // 2000 cards make the later answer far larger than the first, so buffers kept between decodes
  // have to grow. The comma goes before each card except the first, which keeps the array valid
  // JSON.
  for (int i = 0; i < 2000; ++i) {
    big += (i ? "," : "") + std::string(R"({"id":"x","position":"内野手内野手内野手"})");
  }
  big += "]}";
  EXPECT_EQ(DecodeOk<GetAllCardResponse>(big).Data().size(), 2000u);
  // A number where the id should be text is an error, unlike null or an unknown member. The failed
  // decode must leave the earlier record alone as well.
  EXPECT_FALSE(Decode<GetAllCardResponse>(R"({"data":[{"id":1}]})").Ok());
  EXPECT_EQ(first.Data()[0]->Id(), "first");
  EXPECT_EQ(first.Data()[0]->Position(), "捕手");
}

}  // namespace
}  // namespace Corvel::Scripts::Data::Response
