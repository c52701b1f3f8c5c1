// A data directory keeps accounts, holdings, catalogue and certificate across restarts.
#include <fstream>
#include <iterator>
#include <ostream>

#include <sqlite3.h>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// Reads the file as raw bytes; binary mode keeps line endings as they are, so two reads compare
// byte for byte. A file that cannot be opened reads as an empty string, without an error.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Overrides the base SetUp and TearDown to run the server on a directory the test knows, so a test
// can stop it, touch the files and start it again on the same data.
class RestartTest : public ServerFixture {
 protected:
  void SetUp() override {
    SkipWithoutDatabase();
    dir = MakeTempDirectory("corvel-restart");
    server.Start(dir);
  }
  // Stops the server before removing the directory, so its files are no longer in use when they
  // go.
  void TearDown() override {
    server.Stop();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

// Remembers what the API and the files say, restarts on the same directory and compares. The old
// token is used again after the restart, so the sign-in has to survive too.
TEST_F(RestartTest, SecondStartReusesEverything) {
  std::string token = SignInGuest();
  Draw(token, "coin", 10);
  // Read after the draw, which costs coins, so the balance compared later is the one the draw
  // left.
  auto me = Me(token);
  auto cards = Api("cards").body["data"];
  std::string ca = ReadFile(server.CaFile());
  auto picture = ReadFile(dir / "pictures" / cards[0]["asset_bundle_path"].get<std::string>());

  server.Stop();
  TestServer::Config config;
  config.cards = 40;  // ignored: the catalogue exists already
  server.Start(dir, config);

  // Equal bytes mean the second start kept the CA; a client that trusts the old file can go on
  // connecting.
  EXPECT_EQ(ReadFile(server.CaFile()), ca);
  EXPECT_EQ(Api("cards").body["data"], cards);
  EXPECT_EQ(ReadFile(dir / "pictures" / cards[0]["asset_bundle_path"].get<std::string>()), picture);
  EXPECT_EQ(Me(token)["id"], me["id"]);
  EXPECT_EQ(Me(token)["coin"], me["coin"]);
  EXPECT_EQ(Api("user/" + me["id"].get<std::string>() + "/holding_cards").body["data"].size(), 10u);
}

// A database made before listing ids were kept unique: its listings keep their ids, and the
// newest one withdrawn is not given to the next listing.
TEST_F(RestartTest, OldListingTableIsMigratedKeepingIds) {
  if (TestDatabase::UsesPostgres()) GTEST_SKIP() << "rebuilds an SQLite file of an old version";
  std::string seller = SignInGuest();
  auto holdings = Draw(seller, "coin", 10);
  std::vector<std::string> markets;
  // Lists holdings 0 to 2 and leaves holdings[3] unlisted, for the listing made after the
  // migration.
  for (int i = 0; i < 3; ++i) {
    markets.push_back(Api("user/create/market?access_token=" + seller + "&holding_card_id=" +
                          holdings[i]["id"].get<std::string>() + "&price=9")
                          .body["data"]["id"]);
  }
  // The file is edited directly below, so the server must have let go of it first.
  server.Stop();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "corvel.sqlite3").c_str(), &db), SQLITE_OK);
    // Rebuilds the table with a plain INTEGER PRIMARY KEY, for which SQLite normally gives out the
    // highest id present plus one: with ids 1, 2 and 3, deleting 3 makes the next one 3 again.
    // SELECT * copies by position, so the column order here must match the current table. Dropping
    // the table drops its indexes with it.
    const char* downgrade = R"sql(
CREATE TABLE markets_old(id INTEGER PRIMARY KEY, disposal_user_id INTEGER NOT NULL,
  holding_id INTEGER NOT NULL, price INTEGER NOT NULL, purchase_user_id INTEGER,
  is_sold INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
INSERT INTO markets_old SELECT * FROM markets;
DROP TABLE markets;
ALTER TABLE markets_old RENAME TO markets;
DELETE FROM sqlite_sequence WHERE name = 'markets';
DROP TABLE IF EXISTS schema_version;
)sql";
    char* error = nullptr;
    // EXPECT rather than ASSERT, so a failure still reaches the two lines that free the message
    // and close the database.
    EXPECT_EQ(sqlite3_exec(db, downgrade, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  server.Start(dir);

  auto listed = Api("markets?page=1").body["data"];
  ASSERT_EQ(listed.size(), 3u);
  // Listings come newest first, so the last one made is at index 0 and the first one at index 2.
  EXPECT_EQ(listed[0]["market_id"], markets[2]);
  EXPECT_EQ(listed[2]["market_id"], markets[0]);
  // Withdraws the listing with the highest id, the one case where a plain key would hand the same
  // id out again.
  ASSERT_EQ(Api("delete/market/" + markets[2] + "?access_token=" + seller).status, 200);
  std::string next = Api("user/create/market?access_token=" + seller + "&holding_card_id=" +
                         holdings[3]["id"].get<std::string>() + "&price=9")
                         .body["data"]["id"];
  // Compared as numbers because ids are strings: as text, "10" sorts before "9".
  EXPECT_GT(std::stoll(next), std::stoll(markets[2]));
  // A listing of a holding already listed is still refused: the indexes came back.
  EXPECT_EQ(Api("user/create/market?access_token=" + seller + "&holding_card_id=" +
                holdings[0]["id"].get<std::string>() + "&price=9")
                .status,
            409);
}

// One command line and whether it must parse.
struct FlagCase {
  // Test listings show the label instead of the case's bytes.
  friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.label; }
  // Also becomes the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::vector<std::string> args;
  bool ok;
};

class ServerFlagsTest : public testing::TestWithParam<FlagCase> {};

// A refused command line must also leave a reason in error; for one refused by mistake, that
// reason is printed with the failure.
TEST_P(ServerFlagsTest, Parse) {
  std::string error;
  auto options = ServerOptions::Parse(GetParam().args, error);
  EXPECT_EQ(options.has_value(), GetParam().ok) << error;
  if (!GetParam().ok) {
    EXPECT_FALSE(error.empty());
  }
}

// The TakesNoValue cases put the bare flag first: if it swallowed the next argument, "--data"
// would be lost and the parse would fail. The refused values sit close to accepted ones: "84a"
// must not pass as 84, and 70000 is above 65535, the highest port.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFlagsTest,
    testing::Values(
        FlagCase{"DataOnly", {"--data", "/tmp/x"}, true},
        FlagCase{"All",
                 {"--data", "d", "--bind", "127.0.0.1", "--port", "0", "--deep-link-scheme",
                  "corvel-dev", "--app-version", "1.2.3", "--cards", "60", "--font", "f.ttc"},
                 true},
        FlagCase{"DevGoogleSignInTakesNoValue",
                 {"--dev-google-sign-in", "--data", "d", "--free-draws-per-day", "10"},
                 true},
        FlagCase{"Database", {"--data", "d", "--database", "postgresql:///corvel?host=/tmp"}, true},
        FlagCase{"PublicHost", {"--data", "d", "--public-host", "127.0.0.1:8443"}, true},
        FlagCase{"PublicHostWithPath", {"--data", "d", "--public-host", "h:1/api"}, false},
        FlagCase{"FreeDrawsNotNumber", {"--data", "d", "--free-draws-per-day", "many"}, false},
        FlagCase{"NetworkThreads", {"--data", "d", "--network-threads", "4"}, true},
        FlagCase{"NoNetworkThreads", {"--data", "d", "--network-threads", "0"}, false},
        FlagCase{"ConnectionsPerAddress", {"--data", "d", "--connections-per-address", "50"}, true},
        FlagCase{
            "NoConnectionsPerAddress", {"--data", "d", "--connections-per-address", "0"}, false},
        FlagCase{
            "AllowSharedDataDirTakesNoValue", {"--allow-shared-data-dir", "--data", "d"}, true},
        FlagCase{"UpstreamListen", {"--data", "d", "--upstream-listen", "127.0.0.1:8080"}, true},
        FlagCase{"UpstreamListenV6", {"--data", "d", "--upstream-listen", "[::1]:0"}, true},
        FlagCase{"UpstreamListenNoPort", {"--data", "d", "--upstream-listen", "127.0.0.1"}, false},
        FlagCase{"UpstreamListenNoHost", {"--data", "d", "--upstream-listen", ":8080"}, false},
        FlagCase{"AllowUpstreamNetworkTakesNoValue",
                 {"--allow-upstream-network", "--data", "d", "--upstream-listen", "10.0.0.2:80"},
                 true},
        FlagCase{"NoData", {"--port", "8443"}, false},
        FlagCase{"PortTooHigh", {"--data", "d", "--port", "70000"}, false},
        FlagCase{"PortNotNumber", {"--data", "d", "--port", "84a"}, false},
        FlagCase{"TooFewCards", {"--data", "d", "--cards", "3"}, false},
        FlagCase{"SchemeWithSlash", {"--data", "d", "--deep-link-scheme", "a/b"}, false},
        FlagCase{"SchemeWithQuote", {"--data", "d", "--deep-link-scheme", "a\"b"}, false},
        FlagCase{"MissingValue", {"--data"}, false},
        FlagCase{"UnknownFlag", {"--data", "d", "--colour", "red"}, false}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.label); });

TEST(ServerDatabaseTest, AnUnreachableDatabaseStopsTheStartWithWhatToCheck) {
  ServerOptions options;
  options.dataDir = MakeTempDirectory("corvel-no-database");
  // A host that starts with a slash is a directory of Unix sockets to PostgreSQL's client library.
  // This one does not exist, so the connection fails at once without any network.
  options.database = "postgresql:///corvel?host=" + (options.dataDir / "no-such-socket").string();
  options.log = [](std::string_view) {};
  try {
    CorvelServer server(options);
    // Reached only if the constructor did not throw. It records the failure and goes on, so the
    // directory is still removed.
    ADD_FAILURE() << "the server started without its database";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("check --database"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(options.dataDir);
}

// The sign-in must end at the configured scheme instead of the "corvel" that SignInGuest expects
// of a server with default settings.
TEST(ServerSchemeTest, DeepLinkUsesTheConfiguredScheme) {
  TestServer server;
  TestServer::Config config;
  config.deepLinkScheme = "corvel-dev";
  server.Start({}, config);
  EXPECT_EQ(server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + NewToken()),
            "corvel-dev://guest_authorized");
  server.Stop();
}

}  // namespace
}  // namespace Corvel::Server::Testing
