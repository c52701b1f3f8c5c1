// A data directory keeps accounts, holdings, catalogue and certificate across restarts.
#include <fstream>
#include <iterator>
#include <ostream>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RestartTest : public ServerFixture {
 protected:
  void SetUp() override {
    dir = MakeTempDirectory("corvel-restart");
    server.Start(dir);
  }
  void TearDown() override {
    server.Stop();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(RestartTest, SecondStartReusesEverything) {
  std::string token = SignInGuest();
  Draw(token, "coin", 10);
  auto me = Me(token);
  auto cards = Api("cards").body["data"];
  std::string ca = ReadFile(server.CaFile());
  auto picture = ReadFile(dir / "pictures" / cards[0]["asset_bundle_path"].get<std::string>());

  server.Stop();
  TestServer::Config config;
  config.cards = 40;  // ignored: the catalogue exists already
  server.Start(dir, config);

  EXPECT_EQ(ReadFile(server.CaFile()), ca);
  EXPECT_EQ(Api("cards").body["data"], cards);
  EXPECT_EQ(ReadFile(dir / "pictures" / cards[0]["asset_bundle_path"].get<std::string>()), picture);
  EXPECT_EQ(Me(token)["id"], me["id"]);
  EXPECT_EQ(Me(token)["coin"], me["coin"]);
  EXPECT_EQ(Api("user/" + me["id"].get<std::string>() + "/holding_cards").body["data"].size(), 10u);
}

struct FlagCase {
  // Test listings show the label instead of the case's bytes.
  friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  std::vector<std::string> args;
  bool ok;
};

class ServerFlagsTest : public testing::TestWithParam<FlagCase> {};

TEST_P(ServerFlagsTest, Parse) {
  std::string error;
  auto options = ServerOptions::Parse(GetParam().args, error);
  EXPECT_EQ(options.has_value(), GetParam().ok) << error;
  if (!GetParam().ok) {
    EXPECT_FALSE(error.empty());
  }
}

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
        FlagCase{"FreeDrawsNotNumber", {"--data", "d", "--free-draws-per-day", "many"}, false},
        FlagCase{"NetworkThreads", {"--data", "d", "--network-threads", "4"}, true},
        FlagCase{"NoNetworkThreads", {"--data", "d", "--network-threads", "0"}, false},
        FlagCase{"ConnectionsPerAddress", {"--data", "d", "--connections-per-address", "50"}, true},
        FlagCase{
            "NoConnectionsPerAddress", {"--data", "d", "--connections-per-address", "0"}, false},
        FlagCase{
            "AllowSharedDataDirTakesNoValue", {"--allow-shared-data-dir", "--data", "d"}, true},
        FlagCase{"NoData", {"--port", "8443"}, false},
        FlagCase{"PortTooHigh", {"--data", "d", "--port", "70000"}, false},
        FlagCase{"PortNotNumber", {"--data", "d", "--port", "84a"}, false},
        FlagCase{"TooFewCards", {"--data", "d", "--cards", "3"}, false},
        FlagCase{"SchemeWithSlash", {"--data", "d", "--deep-link-scheme", "a/b"}, false},
        FlagCase{"SchemeWithQuote", {"--data", "d", "--deep-link-scheme", "a\"b"}, false},
        FlagCase{"MissingValue", {"--data"}, false},
        FlagCase{"UnknownFlag", {"--data", "d", "--colour", "red"}, false}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.label); });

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
