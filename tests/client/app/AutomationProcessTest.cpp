// The client binary driven through its automation protocol, as a test harness would drive it:
// commands on stdin, answers on stdout, logs on stderr, exit code 0 on "quit".
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/AutomationProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;

TEST(AutomationProcess, LaunchesIntoTheTitleScreenAndQuitsCleanly) {
  TempDirectory dir("app");
  // Declared after `dir`, so it is destroyed first, while the directory object its cache path came
  // from still exists.
  AutomationProcess app({"--cache-dir", dir / "cache"});
  // Compares the whole object, so an extra field or a second loaded scene fails too; key order
  // does not matter.
  EXPECT_EQ(app.Send({{"op", "scenes"}}), json::parse(R"({"ok":true,"scenes":["login"]})"));
  EXPECT_EQ(app.Quit(), 0);
}

// A title screen whose definition cannot be read: the window names the file instead of staying
// empty.
TEST(AutomationProcess, ATitleScreenThatCannotBeReadIsNamedInAPlainMessage) {
  struct Case {
    const char* what;
    const char* content;  // null: the file is missing
  } cases[] = {
      {"broken JSON", "{\"objects\": ["},
      {"a missing file", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir("app");
    // The broken definition goes into a copy of the screens, so the source tree stays as it was
    // for other tests.
    std::filesystem::copy(std::filesystem::path(CORVEL_SOURCE_DIR) / "screens", dir / "screens",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir / "screens/login.json");
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the client starts. With null content nothing is written and the file stays
    // missing.
    if (c.content) std::ofstream(dir / "screens/login.json") << c.content;
    AutomationProcess app({"--cache-dir", dir / "cache", "--screens", dir / "screens"});
    app.Send({{"op", "step"}, {"frames", 2}});
    json got = app.Send({{"op", "get"}, {"path", "/ScreenFailure/Message"}});
    // Stops here on a failed lookup, because reading a missing "text" as a string below would
    // throw and hide the answer printed here.
    ASSERT_EQ(got["ok"], true) << got.dump();
    EXPECT_EQ(got["active"], true);
    EXPECT_THAT(got["text"].get<std::string>(), ::testing::HasSubstr("screens/login.json"));
    EXPECT_EQ(app.Quit(), 0);
  }
}

TEST(AutomationProcess, AnswersEveryLineInOrderIncludingErrors) {
  TempDirectory dir("app");
  AutomationProcess app({"--cache-dir", dir / "cache"});
  // The answer gives 6 after 5 steps, while "stats" below counts 5: the commands in between run no
  // frames.
  EXPECT_EQ(app.Send({{"op", "step"}, {"frames", 5}})["frame"], 6);
  // A line that is not JSON still gets one answer, which keeps the later answers paired with their
  // commands.
  EXPECT_EQ(app.SendLine("not json")["ok"], false);
  EXPECT_EQ(app.Send({{"op", "get"}, {"path", "login/Nowhere"}})["exists"], false);
  json clock = app.Send({{"op", "clock"}, {"local", "2026-12-24T23:59:59+09:00"}});
  EXPECT_EQ(clock["ok"], true);
  // Only the start is compared, leaving open how the answer writes fractions or the offset.
  EXPECT_THAT(clock["local"].get<std::string>(), ::testing::StartsWith("2026-12-24T23:59:59"));
  EXPECT_EQ(app.Send({{"op", "nonsense"}})["ok"], false);
  EXPECT_EQ(app.Send({{"op", "stats"}})["frames"], 5);
  EXPECT_EQ(app.Send({{"op", "browser"}}), json::parse(R"({"ok":true,"urls":[]})"));
  EXPECT_EQ(app.Quit(), 0);
}

TEST(AutomationProcess, EndOfInputEndsTheProcess) {
  TempDirectory dir("app");
  AutomationProcess app({"--cache-dir", dir / "cache"});
  EXPECT_EQ(app.Send({{"op", "step"}})["ok"], true);
  // No "quit" was sent, yet the exit code must still be 0.
  EXPECT_EQ(app.Wait(), 0);
}

TEST(AutomationProcess, BadArgumentsSayWhatToDo) {
  TempDirectory dir("app");
  AutomationProcess app({"--cache-dir", dir / "cache", "--no-such-flag"});
  EXPECT_EQ(app.Wait(), 2);
  EXPECT_THAT(app.Stderr(), ::testing::HasSubstr("unknown argument '--no-such-flag'"));
}

TEST(AutomationProcess, AClientThatEndsEarlyFailsTheSendWithItsStderr) {
  TempDirectory dir("app");
  AutomationProcess app({"--cache-dir", dir / "cache", "--no-such-flag"});
  try {
    app.Send({{"op", "scenes"}});
    // Reached only if Send returns normally; without it the test would pass with nothing checked.
    ADD_FAILURE() << "no failure";
  } catch (const AutomationProcess::Failure& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("ended (with code 2)"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("unknown argument"));
  }
}

}  // namespace
