// The browser in Launch mode starts a real opener process: a script that writes down the
// arguments it was given, so the test sees exactly what the opener would.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/os/Browser.h"

namespace {

namespace fs = std::filesystem;
using Platform::Browser;

class BrowserLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvel-browser-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    opener = dir / "opener";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "n=$(ls \"$(dirname \"$0\")\" | grep -c '^argv')\n"
                             "out=\"$(dirname \"$0\")/argv$n\"\n"
                             "echo \"$#\" > \"$out\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n";
    fs::permissions(opener, fs::perms::owner_all);
    Browser::ResetForTests();
    Browser::SetMode(Browser::Mode::Launch);
    Platform::Settings::Set("browser_opener", opener.string());
  }
  void TearDown() override {
    Browser::ResetForTests();
    Platform::Settings::Set("browser_opener", "");
    fs::remove_all(dir);
  }
  // The arguments the n-th launched opener received.
  std::vector<std::string> Argv(int n) {
    std::ifstream in(dir / ("argv" + std::to_string(n)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.empty()) return {};
    return std::vector<std::string>(lines.begin() + 1, lines.end());
  }
  fs::path dir;
  fs::path opener;
};

TEST_F(BrowserLaunchTest, StartsTheOpenerWithTheUrlAsItsOnlyArgument) {
  // Shell metacharacters stay in the one argument: nothing interprets them.
  const std::string tricky = "https://host.test/a;touch${IFS}pwned&x=`id`|$(id)'\"?token=SECRET";
  ASSERT_TRUE(Browser::Open(tricky));
  ASSERT_TRUE(Browser::WaitForOpeners(std::chrono::seconds(30))) << "the opener did not exit";
  EXPECT_EQ(Argv(0), std::vector<std::string>{tricky});
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(BrowserLaunchTest, RefusedUrlsStartNothingAndAreStillRecorded) {
  std::vector<std::string> lines;
  auto listener =
      Platform::Log::AddListener([&](const Platform::LogEntry& e) { lines.push_back(e.message); });
  EXPECT_FALSE(Browser::Open("http://host.test/?token=SECRET"));
  EXPECT_FALSE(Browser::Open("file:///etc/passwd"));
  EXPECT_TRUE(Browser::Open("https://host.test/ok?token=SECRET"));
  Platform::Log::RemoveListener(listener);
  ASSERT_TRUE(Browser::WaitForOpeners(std::chrono::seconds(30)));
  EXPECT_EQ(Argv(0), std::vector<std::string>{"https://host.test/ok?token=SECRET"});
  EXPECT_FALSE(fs::exists(dir / "argv1"));
  EXPECT_EQ(Browser::OpenedUrls().size(), 3u);
  EXPECT_THAT(lines, ::testing::Contains("browser: opening https://host.test/ok"));
  for (const std::string& line : lines) {
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("SECRET")));
  }
}

TEST_F(BrowserLaunchTest, AMissingOpenerIsAnErrorThatSaysWhatToInstall) {
  Platform::Settings::Set("browser_opener", (dir / "no-such-opener").string());
  std::vector<std::string> lines;
  auto listener =
      Platform::Log::AddListener([&](const Platform::LogEntry& e) { lines.push_back(e.message); });
  EXPECT_FALSE(Browser::Open("https://host.test/"));
  Platform::Log::RemoveListener(listener);
  EXPECT_THAT(lines, ::testing::Contains(::testing::HasSubstr("--browser-opener")));
}

TEST_F(BrowserLaunchTest, ExitedOpenersAreReaped) {
  ASSERT_TRUE(Browser::Open("https://host.test/1"));
  ASSERT_TRUE(Browser::Open("https://host.test/2"));
  ASSERT_TRUE(Browser::WaitForOpeners(std::chrono::seconds(30)));
  // Every child was collected: nothing is left for this process to wait for.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
