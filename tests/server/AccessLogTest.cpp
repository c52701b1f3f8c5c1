// The access log records requests but never a token.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// Sends requests that carry tokens in the query string and in a form body, then searches what the
// server kept of them. One test reads the log lines, the other the raw bytes of the files in the
// data folder. Both look for the exact text of a token that was really used, so a single copy in
// clear fails them.
class AccessLogTest : public ServerFixture {};

TEST_F(AccessLogTest, TokensNeverAppearInTheLog) {
  std::string token = SignInGuest();
  Api("user?access_token=" + token);
  Api("user/is_login?access_token=" + token);
  Draw(token, "coin", 1);
  Api("user/change_name?access_token=" + token + "&name=x");
  std::string linkToken = NewToken();
  PostForm("/auth/google", {{"access_token", linkToken}, {"identity", "log@example.com"}});
  Get("/auth/google?access_token=" + linkToken + "&link=true");
  Api("user?access_token=" + std::string("0123456789abcdef0123456789abcdeX"));  // malformed too

  auto lines = server.LogLines();
  // One line at least for each of the seven calls above; an empty log would pass the loop below.
  ASSERT_GE(lines.size(), 7u);
  bool sawRedacted = false;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find(linkToken), std::string::npos) << line;
    EXPECT_EQ(line.find("0123456789abcdef0123456789abcdeX"), std::string::npos) << line;
    sawRedacted = sawRedacted || line.find("access_token=[redacted]") != std::string::npos;
  }
  EXPECT_TRUE(sawRedacted);
}

TEST_F(AccessLogTest, DatabaseStoresOnlyTokenHashes) {
  std::string token = SignInGuest();
  Api("user?access_token=" + token);
  // The database (and its write-ahead log) are files of the data folder: no token text in any.
  for (const auto& entry : std::filesystem::directory_iterator(server.DataDir())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace Corvel::Server::Testing
