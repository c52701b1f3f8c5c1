// Long lists are written while they are read, in pages: every row arrives once, in order, in
// the same answer shape as a list written whole.
#include <set>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

class StreamedListTest : public ServerFixture {
 protected:
  // Adds holdings straight to the database, as many as no draw limit would allow.
  void AddHoldings(const std::string& userId, int count) {
    std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(count) +
                      ") INSERT INTO holdings(user_id, card_id, created_at, updated_at) SELECT " +
                      userId +
                      ", (SELECT id FROM cards ORDER BY id LIMIT 1), "
                      "'2026-01-01T00:00:00.000000Z', '2026-01-01T00:00:00.000000Z' FROM n";
    server.Store().RunSql(sql);
  }
};

TEST_F(StreamedListTest, HoldingsOverManyPagesArriveWholeAndInOrder) {
  std::string token = SignInGuest();
  std::string id = Me(token)["id"];
  constexpr int kRows = 2 * GameStore::kStreamPage + 37;
  AddHoldings(id, kRows);

  auto client = NewClient();
  auto result = client->Get(("/api/user/" + id + "/holding_cards").c_str());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Transfer-Encoding"), "chunked");
  auto body = nlohmann::json::parse(result->body);
  EXPECT_EQ(body["status"], "OK");
  EXPECT_EQ(body["message"], "");
  const auto& list = body["data"];
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kRows));
  std::int64_t previous = 0;
  std::set<std::string> seen;
  for (const auto& holding : list) {
    std::int64_t current = std::stoll(holding["id"].get<std::string>());
    EXPECT_GT(current, previous);
    previous = current;
    EXPECT_EQ(holding["user_id"], id);
    seen.insert(holding["id"].get<std::string>());
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRows));
  ExpectHoldingShape(list[0]);
  ExpectHoldingShape(list[kRows - 1]);
  // The other address of the same list gives the same bytes.
  auto cards = client->Get(("/api/user/" + id + "/cards").c_str());
  ASSERT_TRUE(cards);
  EXPECT_EQ(cards->body, result->body);
}

TEST_F(StreamedListTest, EmptyAndUnknownLists) {
  std::string id = Me(SignInGuest())["id"];
  auto empty = Api("user/" + id + "/holding_cards");
  EXPECT_EQ(empty.text, R"({"data":[],"message":"","status":"OK"})");
  EXPECT_EQ(Api("markets/" + id).text, R"({"data":[],"message":"","status":"OK"})");
  ExpectRefused(Api("user/999999/holding_cards"), 404);
  ExpectRefused(Api("markets/999999"), 404);
  ExpectRefused(Api("markets/abc"), 404);
}

}  // namespace
}  // namespace Corvel::Server::Testing
