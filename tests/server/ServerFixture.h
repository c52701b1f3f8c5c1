/*
 * Gives each server test its own running TestServer, the means to talk to it and checks for what
 * it answers. SetUp starts the server and TearDown stops it, unless a derived fixture overrides
 * them. In between, Api, Get and PostForm each send one request over a new client from NewClient
 * and return an Answer. Me, Coins and Draw build on Api and expect success, so they are for tokens
 * that already have an account, such as those from SignInGuest. ExpectShape compares a JSON record
 * with one of the shape tables, refusing both missing and extra keys.
 */
#pragma once
// Shared by the server tests: a TestServer on loopback HTTPS and a real HTTPS client that trusts
// only the server's own CA, plus helpers to sign in and to check record shapes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>

#include "server/TestDatabase.h"
#include "server/TestServer.h"
#include "tests/server/StoreReceipts.h"

namespace Corvel::Server::Testing {

// What came back from one request. A status of 0 means that no response arrived at all.
struct Answer {
  int status = 0;
  // Filled by Get, and so by Api, when the response is declared as JSON; otherwise null. PostForm
  // leaves it null and sets only the text.
  nlohmann::json body;
  std::string text;
};

// The JSON types a shape can ask for. Null is not among them, so a null member fails whichever
// kind is expected. Number accepts integers too, while Integer refuses 1.0.
enum class Kind { String, Integer, Number, Bool, Array, Object };

using Shape = std::map<std::string, Kind>;

// Ids are strings, and is_valid is an integer, so a JSON true there fails the check.
inline const Shape kCardShape{{"id", Kind::String},
                              {"display_name", Kind::String},
                              {"hiragana_ruby", Kind::String},
                              {"asset_bundle_path", Kind::String},
                              {"back_image_path", Kind::String},
                              {"description", Kind::String},
                              {"uniform_number", Kind::Integer},
                              {"is_valid", Kind::Integer},
                              {"rarity", Kind::Integer},
                              {"birthday", Kind::String},
                              {"height", Kind::String},
                              {"weight", Kind::String},
                              {"birthplace", Kind::String},
                              {"high_school", Kind::String},
                              {"university", Kind::String},
                              {"position", Kind::String},
                              {"created_at", Kind::String},
                              {"updated_at", Kind::String}};

// The three mybest members must be strings even for a user who has chosen none; null or a missing
// key fails.
inline const Shape kUserShape{{"id", Kind::String},
                              {"name", Kind::String},
                              {"short_message", Kind::String},
                              {"google_auth_id", Kind::String},
                              {"mybest_1", Kind::String},
                              {"mybest_2", Kind::String},
                              {"mybest_3", Kind::String},
                              {"coin", Kind::Integer},
                              {"score", Kind::Integer},
                              {"created_at", Kind::String},
                              {"updated_at", Kind::String}};

// Only says that user and card are objects; ExpectHoldingShape looks inside them. deleted_at must
// be present as a string on a holding that was never deleted as well.
inline const Shape kHoldingShape{
    {"id", Kind::String},         {"user_id", Kind::String},    {"card_id", Kind::String},
    {"receipt_id", Kind::String}, {"created_at", Kind::String}, {"updated_at", Kind::String},
    {"deleted_at", Kind::String}, {"user", Kind::Object},       {"card", Kind::Object}};

// Keys are matched exactly, including disposalHoldingCard, which is spelled unlike its neighbours.
// purchase_user_id must be a string on an unsold listing too.
inline const Shape kMarketShape{{"id", Kind::String},
                                {"disposal_user_id", Kind::String},
                                {"disposal_user", Kind::Object},
                                {"purchase_user_id", Kind::String},
                                {"disposal_distribution_card_id", Kind::String},
                                {"disposalHoldingCard", Kind::Object},
                                {"price", Kind::Integer},
                                {"is_sold", Kind::Integer},
                                {"created_at", Kind::String},
                                {"updated_at", Kind::String}};

// The listing's own id is under market_id here, not under id as in kMarketShape.
inline const Shape kMarketByUserShape{{"market_id", Kind::String},
                                      {"holding_card_id", Kind::String},
                                      {"price", Kind::Integer},
                                      {"card_id", Kind::String},
                                      {"created_at", Kind::String}};

inline const Shape kMarketItemShape{{"market_id", Kind::String}, {"user_id", Kind::String},
                                    {"user_name", Kind::String}, {"short_message", Kind::String},
                                    {"card_id", Kind::String},   {"price", Kind::Integer}};

inline const Shape kTimelineShape{{"message", Kind::String},
                                  {"user_name", Kind::String},
                                  {"thumbnail_url", Kind::String},
                                  {"card_id", Kind::String}};

// The rates are strings, not numbers. Only the presence of the cards array is checked here, not
// its elements.
inline const Shape kGachaInfoShape{{"rate1", Kind::String},
                                   {"rate2", Kind::String},
                                   {"rate3", Kind::String},
                                   {"rate4", Kind::String},
                                   {"cards", Kind::Array}};

inline bool HasKind(const nlohmann::json& value, Kind kind) {
  switch (kind) {
    case Kind::String:
      return value.is_string();
    case Kind::Integer:
      return value.is_number_integer();
    case Kind::Number:
      return value.is_number();
    case Kind::Bool:
      return value.is_boolean();
    case Kind::Array:
      return value.is_array();
    case Kind::Object:
      return value.is_object();
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new Kind is not handled.
  return false;
}

// Exactly the keys of the shape, each of its kind.
inline void ExpectShape(const nlohmann::json& record, const Shape& shape, const std::string& what) {
  ASSERT_TRUE(record.is_object()) << what << ": " << record.dump();
  for (const auto& [key, kind] : shape) {
    // Fatal, because reading a missing key from a const JSON object is undefined; the next line
    // may only run when the key exists.
    ASSERT_TRUE(record.contains(key)) << what << " lacks \"" << key << "\": " << record.dump();
    EXPECT_TRUE(HasKind(record[key], kind))
        << what << "." << key << " has the wrong type: " << record[key].dump();
  }
  // The loop above finds missing keys; this one finds keys the shape does not know, so a member
  // added to a record needs its table updated.
  for (const auto& [key, value] : record.items()) {
    EXPECT_TRUE(shape.count(key)) << what << " has an unexpected member \"" << key << "\"";
  }
}

inline void ExpectHoldingShape(const nlohmann::json& holding) {
  ExpectShape(holding, kHoldingShape, "HoldingCard");
  ExpectShape(holding["user"], kUserShape, "HoldingCard.user");
  ExpectShape(holding["card"], kCardShape, "HoldingCard.card");
}

// Makes 32 hexadecimal digits. The fixed seed gives the same sequence on each run, and the
// generator lives as long as the process, so later calls go on with new tokens. It has no lock:
// make tokens before starting threads.
inline std::string NewToken() {
  static std::mt19937_64 random(42);
  static const char* digits = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token.push_back(digits[random() % 16]);
  return token;
}

// A fresh directory of this user's only (mkdtemp), so that runs of the suite from several
// checkouts at once, or a run after one that stopped halfway, never share files.
inline std::filesystem::path MakeTempDirectory(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so it needs a writable string, and pattern
  // holds the real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory from " + pattern +
                             ": check that the temporary directory is writable");
  }
  return pattern;
}

// A sign-in page with a form: its CSRF field and the session cookie it handed out.
struct FormPage {
  // Stays 0 when the request itself failed.
  int status = 0;
  std::string text;
  // Empty when the page has no such field, for instance because it is an error page.
  std::string csrf;
  std::string cookie;  // "name=value", as the browser sends it back
};

class ServerFixture : public testing::Test {
 protected:
  void SetUp() override {
    SkipWithoutDatabase();
    server.Start();
  }
  // On a run against PostgreSQL where it cannot be used, says why instead of failing.
  static void SkipWithoutDatabase() {
    if (auto reason = TestDatabase::Unavailable(); !reason.empty())
      GTEST_SKIP() << "PostgreSQL backend: " << reason;
  }
  void TearDown() override { server.Stop(); }

  // Reads the port and the CA file at each call, so requests still reach the server after a test
  // has restarted it. A new client also carries no connection or cookie over from an earlier
  // request.
  std::unique_ptr<httplib::SSLClient> NewClient() {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server.Port());
    client->set_ca_cert_path(server.CaFile().c_str());
    client->enable_server_certificate_verification(true);
    return client;
  }

  // target is the path and query after the host, sent as written.
  Answer Get(const std::string& target) {
    auto client = NewClient();
    // Otherwise httplib would do its own encoding, and a target the test has escaped, or left
    // unescaped on purpose, could change on the way.
    client->set_url_encode(false);
    auto result = client->Get(target.c_str());
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and the
    // caller gets an Answer with status 0.
    EXPECT_TRUE(result) << "request failed: " << httplib::to_string(result.error());
    Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.text = result->body;
    // Pages in HTML are left unparsed. A body declared as JSON that is not valid JSON throws here
    // and fails the test.
    if (result->get_header_value("Content-Type").find("json") != std::string::npos) {
      answer.body = nlohmann::json::parse(result->body);
    }
    return answer;
  }

  Answer Api(const std::string& pathAndQuery) { return Get("/api/" + pathAndQuery); }

  // A guest account for a new token, made as the phone's browser and its user make it.
  std::string SignInGuest() {
    std::string token = NewToken();
    // Expects the default scheme, so a test that configures another one has to follow the sign-in
    // page itself.
    EXPECT_EQ(server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + token),
              "corvel://guest_authorized");
    return token;
  }

  // Fetches the page and keeps what a later PostForm must send back: the hidden field's value and
  // the cookie.
  FormPage OpenForm(const std::string& target) {
    auto client = NewClient();
    client->set_url_encode(false);
    auto result = client->Get(target.c_str());
    EXPECT_TRUE(result) << "request failed: " << httplib::to_string(result.error());
    FormPage page;
    if (!result) return page;
    page.status = result->status;
    page.text = result->body;
    std::smatch match;
    // Takes everything up to the closing quote; value must come straight after name in the page.
    if (std::regex_search(page.text, match, std::regex(R"re(name="csrf" value="([^"]*)")re")))
      page.csrf = match[1].str();
    std::string cookie = result->get_header_value("Set-Cookie");
    // Drops the attributes: "sid=ab; Path=/" becomes "sid=ab". Without a Set-Cookie header the
    // result is empty.
    page.cookie = cookie.substr(0, cookie.find(';'));
    return page;
  }

  // Without a cookie argument no Cookie header is sent, so a test can post as a browser that has
  // no session.
  Answer PostForm(const std::string& path, const httplib::Params& form,
                  const std::string& cookie = {}) {
    auto client = NewClient();
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    auto result = client->Post(path.c_str(), headers, form);
    EXPECT_TRUE(result);
    Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.text = result->body;
    return answer;
  }

  // After a failed request the returned value may be null; the expectation has then already
  // recorded the status and text.
  nlohmann::json Me(const std::string& token) {
    auto answer = Api("user?access_token=" + token);
    EXPECT_EQ(answer.status, 200) << answer.text;
    return answer.body["data"];
  }

  std::int64_t Coins(const std::string& token) { return Me(token)["coin"].get<std::int64_t>(); }

  // A draw as the client makes it; one of the "rare" series comes with the receipt of a fresh
  // purchase of its pack.
  nlohmann::json Draw(const std::string& token, const std::string& series, int count) {
    std::string query =
        "gacha?access_token=" + token + "&series_id=" + series + "&count=" + std::to_string(count);
    if (series == "rare") {
      // A new id for each draw, because repeating a store transaction returns the earlier draw
      // instead of making another.
      const std::string tx = NewTransactionId();
      // The same id goes into the query and the receipt, and the pack follows count, so that all
      // three agree.
      query += PaidQuery(tx, Receipt(tx, RarePack(count), SandboxStoreKey().get()));
    }
    auto answer = Api(query);
    EXPECT_EQ(answer.status, 200) << answer.text;
    return answer.body["data"];
  }

  // Needs an Answer with a JSON object in its body, so one from Api or Get: value() throws on
  // null.
  static void ExpectRefused(const Answer& answer, int status) {
    EXPECT_EQ(answer.status, status) << answer.text;
    EXPECT_EQ(answer.body.value("status", ""), "NG") << answer.text;
    EXPECT_FALSE(answer.body.value("message", "").empty()) << answer.text;
  }

  // GoogleTest makes a new fixture object for each test, so no server is shared between tests.
  TestServer server;
};

}  // namespace Corvel::Server::Testing
