// The browser in Record mode (headless and automation): every URL is kept, none is launched, and
// the same URLs are refused as in the window. Launching is tested with a real opener process in
// tests/platform/os/processes.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/os/Browser.h"

namespace {

using Platform::Browser;

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Browser::ResetForTests();
    listener = Platform::Log::AddListener(
        [this](const Platform::LogEntry& e) { lines.push_back(e.message); });
  }
  void TearDown() override {
    Platform::Log::RemoveListener(listener);
    Platform::Settings::Set("browser_opener", "");
    Browser::ResetForTests();
  }
  std::vector<std::string> lines;
  std::uint64_t listener = 0;
};

TEST_F(BrowserTest, RecordsEveryUrlInOrderAndRefusesWhatIsNotHttps) {
  // An opener that cannot exist: Record mode must never try it.
  Platform::Settings::Set("browser_opener", "/nonexistent/opener");
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://host.test/sign-in?token=SECRET", true},
      {"HTTPS://Host.test/", true},
      {"http://host.test/?token=SECRET", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https:///no-host", false},
      {"https://", false},
      {"https://host.test/a b", false},
      {"https://host.test/\n--flag", false},
      {"", false},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(Browser::Open(c.url), c.accepted) << c.url;
    expected.push_back(c.url);
  }
  EXPECT_EQ(Browser::OpenedUrls(), expected);
  EXPECT_TRUE(Browser::WaitForOpeners(std::chrono::seconds(0)));
  for (const std::string& line : lines) {
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("SECRET")));
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("cannot start")));
  }
  EXPECT_THAT(lines, ::testing::Contains(::testing::HasSubstr("refused http://host.test/")));
}

TEST_F(BrowserTest, ResetForgetsTheUrlsAndReturnsToRecordMode) {
  Browser::SetMode(Browser::Mode::Launch);
  Browser::Open("ftp://x");
  Browser::ResetForTests();
  EXPECT_TRUE(Browser::OpenedUrls().empty());
  EXPECT_EQ(Browser::CurrentMode(), Browser::Mode::Record);
}

}  // namespace
