// Deep links between real processes: a second `corvel <link>` hands its link to the running
// automation instance with the same cache directory; with none running the app starts and
// delivers it itself; a socket left by a crashed instance is replaced; other arguments are
// refused. What arrives is seen in the receiver's log line (which never shows the query).
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/DeepLinkSocket.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// A plain `corvel ARGS...` process (no driver), as the desktop starts it for a link.
AutomationProcess Launch(std::vector<std::string> args, AutomationProcess::Environment env = {}) {
  AutomationProcess::Options options;
  options.args = std::move(args);
  options.env = std::move(env);
  options.automation = false;
  return AutomationProcess(std::move(options));
}

std::vector<std::string> LogLines(AutomationProcess& app) {
  return app.Send({{"op", "log"}})["lines"].get<std::vector<std::string>>();
}

class DeepLinkProcessTest : public ::testing::Test {
 protected:
  TempDirectory dir{"deeplink"};
  std::string cache = dir / "cache";
};

TEST_F(DeepLinkProcessTest, ASecondProcessHandsItsLinkToTheRunningInstance) {
  AutomationProcess app({"--cache-dir", cache});
  LogLines(app);

  AutomationProcess second = Launch({"--cache-dir", cache, "corvel://login?token=SECRET"});
  EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0) << second.Stderr();
  EXPECT_THAT(second.Stderr(), HasSubstr("handed to the running instance"));
  EXPECT_THAT(second.Stderr(), Not(HasSubstr("SECRET")));

  // The link is read on the instance's next frame, not before.
  EXPECT_THAT(LogLines(app), Not(Contains(HasSubstr("deep link:"))));
  app.Send({{"op", "step"}});
  std::vector<std::string> lines = LogLines(app);
  EXPECT_THAT(lines, Contains("log: deep link: corvel://login"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("SECRET"))));
  EXPECT_THAT(app.Stderr(), Not(HasSubstr("SECRET")));

  // Only this user can reach the socket.
  const std::string socket = Platform::DeepLinkSocket::PathFor(cache);
  struct stat info {};
  ASSERT_EQ(::stat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 077, 0u);
  ASSERT_EQ(::stat(Platform::DeepLinkSocket::Directory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());

  EXPECT_EQ(app.Quit(), 0);
  EXPECT_NE(::access(socket.c_str(), F_OK), 0) << "the socket outlived its instance";
}

TEST_F(DeepLinkProcessTest, WithNoInstanceTheAppStartsAndDeliversAfterItsFirstFrame) {
  AutomationProcess app({"--cache-dir", cache, "corvel://start?code=SECRET"});
  EXPECT_THAT(LogLines(app), Not(Contains(HasSubstr("deep link:"))));
  app.Send({{"op", "step"}});
  EXPECT_THAT(LogLines(app), Contains("log: deep link: corvel://start"));
  app.Send({{"op", "step"}, {"frames", 3}});
  EXPECT_THAT(LogLines(app), Not(Contains(HasSubstr("deep link:")))) << "delivered once";
  EXPECT_EQ(app.Quit(), 0);
}

TEST_F(DeepLinkProcessTest, ASocketLeftByACrashedInstanceIsReplaced) {
  // What a killed instance leaves: a socket file nobody accepts on.
  const std::string path = Platform::DeepLinkSocket::PathFor(cache);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_EQ(::access(path.c_str(), F_OK), 0);

  // A link for the dead instance starts a new one instead of failing.
  AutomationProcess app({"--cache-dir", cache, "corvel://first"});
  app.Send({{"op", "step"}});
  EXPECT_THAT(LogLines(app), Contains("log: deep link: corvel://first"));
  EXPECT_THAT(app.Stderr(), HasSubstr("replacing the socket"));

  // And the new instance hears later links.
  AutomationProcess second = Launch({"--cache-dir", cache, "corvel://second"});
  EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0) << second.Stderr();
  app.Send({{"op", "step"}});
  EXPECT_THAT(LogLines(app), Contains("log: deep link: corvel://second"));
  EXPECT_EQ(app.Quit(), 0);
}

TEST_F(DeepLinkProcessTest, ALaterInstanceWithoutALinkLeavesTheLiveSocketAlone) {
  AutomationProcess first({"--cache-dir", cache});
  LogLines(first);  // listening by now
  AutomationProcess later({"--cache-dir", cache});
  EXPECT_EQ(later.Quit(), 0);
  EXPECT_THAT(later.Stderr(), HasSubstr("another instance with this cache directory"));

  AutomationProcess link = Launch({"--cache-dir", cache, "corvel://still-first"});
  EXPECT_EQ(link.Wait(std::chrono::seconds(30)), 0) << link.Stderr();
  first.Send({{"op", "step"}});
  EXPECT_THAT(LogLines(first), Contains("log: deep link: corvel://still-first"));
}

TEST_F(DeepLinkProcessTest, TheSchemeIsASetting) {
  AutomationProcess app({"--cache-dir", cache}, {{"CORVEL_DEEP_LINK_SCHEME", "cards"}});
  LogLines(app);
  AutomationProcess second =
      Launch({"--cache-dir", cache, "cards://open"}, {{"CORVEL_DEEP_LINK_SCHEME", "cards"}});
  EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0) << second.Stderr();
  app.Send({{"op", "step"}});
  EXPECT_THAT(LogLines(app), Contains("log: deep link: cards://open"));
  EXPECT_EQ(app.Send({{"op", "deeplink"}, {"url", "corvel://x"}})["ok"], false);
  EXPECT_EQ(app.Send({{"op", "deeplink"}, {"url", "cards://y"}})["ok"], true);
}

TEST_F(DeepLinkProcessTest, ArgumentsThatAreNotLinksOfTheSchemeAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"https://evil.test/?token=SECRET"}, "is not a corvel: link"},
      {{"cards://x"}, "is not a corvel: link"},
      {{"--deep-link-scheme", "cards", "corvel://x"}, "is not a cards: link"},
      {{"corvel"}, "is not a corvel: link"},
      {{"corvel://a", "corvel://b"}, "more than one link"},
      {{"--deep-link-scheme", "1bad", "1bad://x"}, "is not a URL scheme"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--cache-dir", cache};
    args.insert(args.end(), c.args.begin(), c.args.end());
    AutomationProcess p = Launch(args);
    EXPECT_EQ(p.Wait(std::chrono::seconds(30)), 2) << c.args.back();
    EXPECT_THAT(p.Stderr(), HasSubstr(c.says)) << c.args.back();
    EXPECT_THAT(p.Stderr(), Not(HasSubstr("SECRET")));
  }
}

TEST_F(DeepLinkProcessTest, CtrlCAndSigtermRemoveTheSocketAsAQuitDoes) {
  // The driver blocked on its next line and the plain headless loop both end on the signal,
  // close as a quit does, and then die of it.
  const std::string socket = Platform::DeepLinkSocket::PathFor(cache);
  struct Case {
    int signal;
    bool automation;
  };
  for (const Case c :
       {Case{SIGINT, true}, Case{SIGTERM, true}, Case{SIGINT, false}, Case{SIGTERM, false}}) {
    SCOPED_TRACE(std::string(c.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                 (c.automation ? " to the driver" : " to the headless loop"));
    AutomationProcess::Options options;
    options.args = {"--cache-dir", cache};
    if (!c.automation) options.args.push_back("--headless");
    options.automation = c.automation;
    AutomationProcess app(std::move(options));
    if (c.automation) {
      LogLines(app);  // listening by now, and waiting for the next line
    } else {
      // Listening, and on the title screen: the notice is written once the screen has loaded,
      // which under a slow build can come after the socket.
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while ((::access(socket.c_str(), F_OK) != 0 ||
              app.Stderr().find("headless: on screen 'login'") == std::string::npos) &&
             std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ASSERT_EQ(::access(socket.c_str(), F_OK), 0) << app.StderrTail();
    ASSERT_EQ(::kill(app.Pid(), c.signal), 0);
    EXPECT_EQ(app.WaitForEnd(std::chrono::seconds(30)), 128 + c.signal) << app.StderrTail();
    EXPECT_NE(::access(socket.c_str(), F_OK), 0) << "the socket outlived its instance";
    if (!c.automation) {
      // Nothing taps a headless app: it says where it waits.
      EXPECT_THAT(app.Stderr(), HasSubstr("headless: on screen 'login'; nothing taps here"));
    }
  }
}

}  // namespace
