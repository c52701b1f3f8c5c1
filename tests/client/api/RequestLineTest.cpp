// What goes out: for every endpoint wrapper, the exact request target (path and encoded query as
// on the request line), the method and the two version headers, checked on a real HTTPS server.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ApiTestSupport.h"
#include "client/api/CardController.h"
#include "client/api/DistributionCardController.h"
#include "client/api/FileSizeController.h"
#include "client/api/GachaController.h"
#include "client/api/MarketController.h"
#include "client/api/TimelineController.h"
#include "client/api/UserController.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/User.h"

namespace ApiTest {
namespace {

using namespace Corvel::Scripts::Controller;
using Corvel::Scripts::Data::Decode;
using Corvel::Scripts::Data::Entity::HoldingCard;
using Corvel::Scripts::Data::Entity::User;

// "&", "#", "?", "/", a space and Japanese text: every one must reach the server as typed.
const std::string kTrickyName = "A&B #1?/名前";
// The space must become %20, not "+", and each Japanese character becomes its three UTF-8 bytes: 名
// is %E5%90%8D and 前 is %E5%89%8D.
const std::string kTrickyNameEncoded = "A%26B%20%231%3F%2F%E5%90%8D%E5%89%8D";

// Builds the record through the real decoder from an object holding nothing but the id. The id is
// pasted into the JSON as it stands, so it must contain no quote or backslash.
User UserWithId(const std::string& id) {
  return Decode<User>(R"({"id":")" + id + R"("})").Value();
}

// One row of the table below: how to make a call, and the request it must produce.
struct WrapperCase {
  const char* name;
  // Makes the call; `done` must be called from the success callback.
  std::function<void(std::function<void()> done)> call;
  // The request target with "{T}" standing for the access token.
  std::string target;
};

// Fills in the first marker; the 3 is the length of "{T}". A target without one, such as
// "/api/cards", comes back unchanged.
std::string WithToken(std::string target, const std::string& token) {
  auto at = target.find("{T}");
  if (at != std::string::npos) target.replace(at, 3, token);
  return target;
}

// Records a failure but does not end the wait: a test that waits for success alone then runs on to
// StepUntil's 60 s limit. It sits at namespace scope so that the table's lambdas can use it
// without capturing it.
const auto kError = [](const std::string& text) { ADD_FAILURE() << "error callback: " << text; };

class WrapperRequestLineTest : public RequestLayerTest,
                               public ::testing::WithParamInterface<WrapperCase> {};

// Each row runs against the default answer, an OK envelope without "data", so a wrapper must reach
// its success callback even when there is no payload to decode.
TEST_P(WrapperRequestLineTest, SendsExactlyThisRequest) {
  const WrapperCase& c = GetParam();
  int successes = 0;
  c.call([&] { ++successes; });
  EXPECT_EQ(successes, 0) << "results never arrive inside the call";
  ASSERT_TRUE(StepUntil([&] { return successes > 0; }));
  // Extra frames give a repeated callback or a second request the chance to show up before the
  // counts are checked.
  engine->RunFrames(5);
  EXPECT_EQ(successes, 1);

  auto seen = server->Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  // The token is read after the call because SetUp starts without one: a wrapper that needs it
  // creates it on the way, so the expected target cannot be completed earlier.
  EXPECT_EQ(seen[0].target, WithToken(c.target, Token()));
  // The recorded headers are in a plain std::map, so the name must arrive in exactly this letter
  // case. A missing header reads as an empty string and fails the comparison.
  EXPECT_EQ(seen[0].headers["App-Version"], "1.0.0");
  EXPECT_EQ(seen[0].headers["Api-Version"], "29151");
  EXPECT_EQ(PopupCount(), 0u);
}

// The callbacks capture done by copy because they run in a later frame, after call has returned
// and its parameter is gone. Rows that use kTrickyNameEncoded rely on it being defined above,
// since it is initialised in the order of this file.
const WrapperCase kWrapperCases[] = {
    {"GetUser", [](auto done) { UserController::GetUserRequest([=](auto) { done(); }, kError); },
     "/api/user?access_token={T}"},
    {"GetOtherUser",
     [](auto done) {
       // The slash belongs to the id, so it must travel as %2F; sent raw, it would split the id
       // into two path segments.
       UserController::GetOtherUserRequest(
           "u/7", [=](auto) { done(); }, kError);
     },
     "/api/user/u%2F7"},
    {"IsLogin", [](auto done) { UserController::IsLoginRequest([=](bool) { done(); }, kError); },
     "/api/user/is_login?access_token={T}"},
    {"ChangeUserName",
     [](auto done) {
       UserController::ChangeUserNameRequest(
           kTrickyName, [=](bool) { done(); }, kError);
     },
     "/api/user/change_name?access_token={T}&name=" + kTrickyNameEncoded},
    {"ChangeShortMessage",
     [](auto done) {
       UserController::ChangeShortMessageRequest(
           kTrickyName, [=](bool) { done(); }, kError);
     },
     "/api/user/change_message?access_token={T}&message=" + kTrickyNameEncoded},
    {"GetUserHoldingCard",
     [](auto done) {
       UserController::GetUserHoldingCard(
           "42", [=](auto) { done(); }, kError);
     },
     "/api/user/42/holding_cards"},
    {"GetLoginBonus",
     [](auto done) { UserController::GetLoginBonus([=](bool) { done(); }, kError); },
     "/api/request/login_bonus?access_token={T}"},
    {"GetAllCardList",
     [](auto done) { CardController::GetAllCardList([=](auto) { done(); }, kError); },
     "/api/cards"},
    {"GetDistributionCardByUser",
     [](auto done) {
       DistributionCardController::GetDistributionCardByUser(
           UserWithId("42"), [=](auto) { done(); }, kError);
     },
     "/api/user/42/cards"},
    {"GetDownloadCardsFileSize",
     [](auto done) {
       FileSizeController::GetDownloadCardsFileSize([=](float) { done(); }, kError);
     },
     "/api/get/filesize"},
    {"GachaRequest",
     [](auto done) {
       GachaController::Request(
           UserWithId("42"), "coin series", 10, [=](auto) { done(); }, kError);
     },
     "/api/gacha?access_token={T}&series_id=coin%20series&count=10"},
    {"GachaRequestPaid",
     [](auto done) {
       // The receipt is JSON text inside a query value, so its braces, quotes, colons and comma
       // are all escaped. The "+" must become %2B, since a query decoder may read a raw one as a
       // space. The failure callback takes a DrawFailure rather than a text, so kError does not
       // fit here.
       GachaController::RequestPaid(
           UserWithId("42"), "rare", 4, "tx/1&2", R"({"payload":"{}","signature":"a+b="})",
           [=](auto) { done(); },
           [](const GachaController::DrawFailure& f) { ADD_FAILURE() << f.text; });
     },
     "/api/gacha?access_token={T}&series_id=rare&count=4&transaction_id=tx%2F1%262"
     "&receipt=%7B%22payload%22%3A%22%7B%7D%22%2C%22signature%22%3A%22a%2Bb%3D%22%7D"},
    {"GachaGetInfo",
     [](auto done) {
       GachaController::GetInfo(
           "rare", [=](auto) { done(); }, kError);
     },
     "/api/gacha/info?series_id=rare"},
    {"Timeline", [](auto done) { TimelineController::GetRequest([=](auto) { done(); }, kError); },
     "/api/timeline"},
    {"GetAllMarkets",
     [](auto done) {
       MarketController::GetAllMarketsRequest(
           1, [=](auto) { done(); }, kError);
     },
     "/api/markets?page=1"},
    {"GetMarketsByUser",
     [](auto done) {
       MarketController::GetMarketsByUserRequest(
           UserWithId("42"), [=](auto) { done(); }, kError);
     },
     "/api/markets/42"},
    {"CreateMarket",
     [](auto done) {
       // The id has a "&" in it, which would end the holding_card_id value early if it were sent
       // raw.
       auto holding = Decode<HoldingCard>(R"({"id":"h&1"})").Value();
       MarketController::CreateMarketRequest(
           holding, 9999, [=] { done(); }, kError);
     },
     "/api/user/create/market?access_token={T}&holding_card_id=h%261&price=9999"},
    {"DeleteMarket",
     [](auto done) {
       MarketController::DeleteMarketRequest(
           "m/1", [=](bool) { done(); }, kError);
     },
     "/api/delete/market/m%2F1?access_token={T}"},
    {"BuyMarket",
     [](auto done) {
       MarketController::BuyMarketRequest(
           "m1", [=](auto) { done(); }, kError);
     },
     "/api/user/buy/market/m1?access_token={T}"},
};

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryWrapper, WrapperRequestLineTest, ::testing::ValuesIn(kWrapperCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table above compares the encoded text; this test checks the other end, that the server's own
// decoding gives back what was typed.
TEST_F(RequestLayerTest, TypedValuesArriveUnchangedAsTheirQueryParameter) {
  bool done = false;
  UserController::ChangeUserNameRequest(
      kTrickyName, [&](bool) { done = true; }, kError);
  ASSERT_TRUE(StepUntil([&] { return done; }));
  auto seen = server->Seen();
  ASSERT_EQ(seen.size(), 1u);
  // With a raw "&" the value would stop at "A" and the rest would start another parameter, which
  // the count of two below would also catch.
  EXPECT_EQ(seen[0].params["name"], kTrickyName);
  EXPECT_EQ(seen[0].params["access_token"], Token());
  EXPECT_EQ(seen[0].params.size(), 2u) << "nothing in the name may start a parameter of its own";
}

// Depends on SetUp, which gives each test a new cache directory and clears the token held in
// memory.
TEST_F(RequestLayerTest, WithoutAStoredTokenTheFirstCallCreatesAndSavesOne) {
  ASSERT_FALSE(Corvel::Domain::User::UserAccessToken::Has());
  bool done = false;
  UserController::IsLoginRequest([&](bool) { done = true; }, kError);
  // Checked before any frame has run: the token must exist as soon as the call returns, not when
  // the request is sent.
  ASSERT_TRUE(Corvel::Domain::User::UserAccessToken::Has());
  ASSERT_TRUE(StepUntil([&] { return done; }));
  auto seen = server->Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].params["access_token"], Token());
  EXPECT_EQ(Token().size(), 32u);
}

}  // namespace
}  // namespace ApiTest
