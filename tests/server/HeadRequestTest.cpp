// A HEAD is a GET without its body, so it runs only where a GET changes nothing; elsewhere it is
// refused with 405 and the account is left as it was.
#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

class HeadRequestTest : public ServerFixture {
 protected:
  httplib::Result Head(const std::string& target) {
    auto client = NewClient();
    client->set_url_encode(false);
    return client->Head(target.c_str());
  }

  // Coins, holdings and listings of the account: what a state-changing address would touch.
  std::string Account(const std::string& token) {
    auto me = Me(token);
    auto holdings = Api("user/" + me["id"].get<std::string>() + "/holding_cards").body["data"];
    auto listings = Api("markets/" + me["id"].get<std::string>()).body["data"];
    return "coins " + me["coin"].dump() + ", name " + me["name"].dump() + ", message " +
           me["short_message"].dump() + ", " + std::to_string(holdings.size()) + " holdings, " +
           std::to_string(listings.size()) + " listings";
  }
};

TEST_F(HeadRequestTest, AddressesThatChangeTheAccountRefuseHeadAndChangeNothing) {
  std::string token = SignInGuest();
  auto holding = Draw(token, "coin", 1)[0]["id"].get<std::string>();
  auto listed =
      Api("user/create/market?access_token=" + token + "&holding_card_id=" + holding + "&price=9");
  ASSERT_EQ(listed.status, 200) << listed.text;
  std::string market = listed.body["data"]["id"].get<std::string>();
  auto other = Draw(token, "coin", 1)[0]["id"].get<std::string>();
  std::string before = Account(token);
  std::string query = "?access_token=" + token;

  for (const std::string& target : std::vector<std::string>{
           "/api/gacha" + query + "&series_id=coin&count=10", "/api/request/login_bonus" + query,
           "/api/user/change_name" + query + "&name=x",
           "/api/user/change_message" + query + "&message=x",
           "/api/user/create/market" + query + "&holding_card_id=" + other + "&price=5",
           "/api/delete/market/" + market + query}) {
    auto result = Head(target);
    ASSERT_TRUE(result) << target;
    EXPECT_EQ(result->status, 405) << target;
    EXPECT_EQ(result->get_header_value("Allow"), "GET") << target;
  }
  EXPECT_EQ(Account(token), before);
  // The bonus is still there to take.
  auto bonus = Api("request/login_bonus" + query);
  EXPECT_EQ(bonus.body["result"], true) << bonus.text;
}

TEST_F(HeadRequestTest, ReadingAddressesAnswerHeadLikeGet) {
  std::string token = SignInGuest();
  std::string id = Me(token)["id"];
  std::string picture = Api("cards").body["data"][0]["asset_bundle_path"];
  for (const std::string& target :
       std::vector<std::string>{"/api/cards", "/api/master", "/api/user?access_token=" + token,
                                "/api/user/" + id, "/api/markets?page=1", "/api/timeline",
                                "/api/gacha/info?series_id=coin", "/info/terms", "/" + picture}) {
    auto get = Get(target);
    auto head = Head(target);
    ASSERT_TRUE(head) << target;
    EXPECT_EQ(head->status, get.status) << target;
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(get.text.size())) << target;
  }
}

TEST_F(HeadRequestTest, AStreamedListAnnouncesNoLengthItDoesNotHave) {
  std::string token = SignInGuest();
  std::string id = Me(token)["id"];
  Draw(token, "coin", 10);
  for (const std::string& list :
       std::vector<std::string>{"/api/user/" + id + "/holding_cards", "/api/markets/" + id}) {
    auto get = NewClient()->Get(list.c_str());
    ASSERT_TRUE(get) << list;
    auto head = Head(list);
    ASSERT_TRUE(head) << list;
    EXPECT_EQ(head->status, 200) << list;
    EXPECT_FALSE(head->has_header("Content-Length")) << list;
    EXPECT_EQ(head->get_header_value("Transfer-Encoding"),
              get->get_header_value("Transfer-Encoding"))
        << list;
    EXPECT_EQ(head->get_header_value("Transfer-Encoding"), "chunked") << list;
  }
  // The connection is still usable after a HEAD of a chunked list: no stray final chunk.
  auto client = NewClient();
  client->set_keep_alive(true);
  auto first = client->Head(("/api/user/" + id + "/holding_cards").c_str());
  ASSERT_TRUE(first);
  auto second = client->Get("/api/master");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200);
}

}  // namespace
}  // namespace Corvel::Server::Testing
