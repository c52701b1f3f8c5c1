// The automation driver in-process, over real screen definitions and the real input path.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/automation/Driver.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/Reachability.h"
#include "platform/os/Browser.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiComponents.h"

using namespace Platform;
using nlohmann::json;

namespace {

// SetUp loads no scene. Each test loads the one it needs, and the tests of network, log, browser
// and links run without any.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/tests/platform/ui/screens");
    RegisterUiComponents(engine.Registry());
  }
  // Handle runs the frames a command needs before it returns, so a test sees the effect at once.
  // Begin and Frame, tested further down, leave the frames to the caller.
  json Ask(const json& cmd) { return json::parse(driver.Handle(cmd.dump())); }
  void Load(const std::string& scene) {
    engine.LoadScene(scene, LoadSceneMode::Additive);
    engine.Frame();
  }

  // The driver is built from the engine, so the engine must be declared before it.
  Engine engine;
  Driver driver{engine};
};

}  // namespace

TEST_F(DriverTest, TapGoesThroughHitTestingAndInteractability) {
  Load("buttons");
  int clicksA = 0, clicksDisabled = 0, clicksUnder = 0;
  engine.FindObject("buttons/Canvas/A")->GetComponent<Button>()->onClick.Connect([&] {
    ++clicksA;
  });
  engine.FindObject("buttons/Canvas/Disabled")->GetComponent<Button>()->onClick.Connect([&] {
    ++clicksDisabled;
  });
  engine.FindObject("buttons/Canvas/Under")->GetComponent<Button>()->onClick.Connect([&] {
    ++clicksUnder;
  });
  EXPECT_EQ(Ask({{"op", "tap"}, {"path", "buttons/Canvas/A"}})["ok"], true);
  // The answer says that the tap was sent, not that a button reacted. That is why the disabled and
  // the covered button answer ok while their counters stay at zero.
  EXPECT_EQ(Ask({{"op", "tap"}, {"path", "buttons/Canvas/Disabled"}})["ok"], true);
  // Under's centre is covered by a later sibling that is a raycast target without a button.
  EXPECT_EQ(Ask({{"op", "tap"}, {"path", "buttons/Canvas/Under"}})["ok"], true);
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksDisabled, 0);
  EXPECT_EQ(clicksUnder, 0);
  // An inactive object cannot be tapped at all, so here the command itself fails.
  json hidden = Ask({{"op", "tap"}, {"path", "buttons/Canvas/Hidden"}});
  EXPECT_EQ(hidden["ok"], false);
}

TEST_F(DriverTest, GetReportsWidgetFields) {
  Load("buttons");
  json caption = Ask({{"op", "get"}, {"path", "buttons/Canvas/A/Caption"}});
  EXPECT_EQ(caption["exists"], true);
  EXPECT_EQ(caption["text"], "<b>OK</b>");
  json a = Ask({{"op", "get"}, {"path", "buttons/Canvas/A"}});
  EXPECT_EQ(a["interactable"], true);
  EXPECT_EQ(a["fill"], 1.0);
  EXPECT_EQ(a["children"], json::array({"Caption"}));
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "buttons/Canvas/Disabled"}})["interactable"], false);
  // An inactive object is still found and reported as not active. A path with no object behind it
  // is reported as not existing.
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "buttons/Canvas/Hidden"}})["active"], false);
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "buttons/Nope"}})["exists"], false);
  json tree = Ask({{"op", "tree"}, {"scene", "buttons"}});
  EXPECT_EQ(tree["scenes"][0]["objects"][0]["name"], "Canvas");
}

TEST_F(DriverTest, TypeReplacesTheTextAsTypedInput) {
  Load("input");
  EXPECT_EQ(Ask({{"op", "type"}, {"path", "input/Canvas/Name"}, {"text", "abcdefg"}})["ok"], true);
  // Typed text goes through the field's own limit of five characters, so "abcdefg" is cut to
  // "abcde".
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "input/Canvas/Name"}})["text"], "abcde");  // the limit
  EXPECT_EQ(Ask({{"op", "type"}, {"path", "input/Canvas/Elsewhere"}, {"text", "x"}})["ok"], false);
}

TEST_F(DriverTest, UntilStepsFramesAndReportsItsBound) {
  Load("buttons");
  json done = Ask({{"op", "until"}, {"path", "buttons/Canvas/A"}});
  EXPECT_EQ(done["ok"], true);
  // Nothing ever shows this object, so the wait uses up its five frames and names that bound in
  // the error.
  json never = Ask({{"op", "until"}, {"path", "buttons/Canvas/Hidden"}, {"max_frames", 5}});
  EXPECT_EQ(never["ok"], false);
  EXPECT_THAT(never["error"].get<std::string>(), ::testing::HasSubstr("5 frames"));
  // With active set to false the condition is reversed, and the same hidden object meets it.
  json gone = Ask({{"op", "until"}, {"path", "buttons/Canvas/Hidden"}, {"active", false}});
  EXPECT_EQ(gone["ok"], true);
  // The text to wait for is compared with the label's text as stored, markup included.
  json text = Ask({{"op", "until"}, {"path", "buttons/Canvas/A/Caption"}, {"text", "<b>OK</b>"}});
  EXPECT_EQ(text["ok"], true);
}

// A loop that runs its own frames (the browser's) starts each command with Begin and runs every
// frame through Frame: a command is answered after exactly the frames it needs, others at once,
// and one command runs at a time.
TEST_F(DriverTest, ALoopThatOwnsItsFramesGetsEachAnswerAfterTheFramesItNeeds) {
  Load("buttons");
  // A missing answer becomes a null value, so a check on one of its fields fails in the normal way
  // and no empty optional is read.
  auto parse = [](const std::optional<std::string>& answer) {
    return answer ? json::parse(*answer) : json();
  };
  const std::uint64_t start = engine.FrameCount();
  // No value from Begin means that the command needs frames. The answer then comes from the Frame
  // call that completes it.
  EXPECT_EQ(driver.Begin(R"({"op":"step","frames":3})"), std::nullopt);
  EXPECT_TRUE(driver.Waiting());
  // The second command is refused at once and does not disturb the first, which still ends after
  // exactly three frames.
  EXPECT_EQ(parse(driver.Begin(R"({"op":"scenes"})"))["ok"], false);  // still stepping
  EXPECT_EQ(driver.Frame(), std::nullopt);
  EXPECT_EQ(driver.Frame(), std::nullopt);
  json stepped = parse(driver.Frame());
  EXPECT_EQ(stepped["frame"], start + 3);
  EXPECT_FALSE(driver.Waiting());
  // A command that needs no frame is answered by Begin itself.
  EXPECT_EQ(parse(driver.Begin(R"({"op":"get","path":"buttons/Canvas/A"})"))["exists"], true);

  int clicks = 0;
  engine.FindObject("buttons/Canvas/A")->GetComponent<Button>()->onClick.Connect([&] { ++clicks; });
  EXPECT_EQ(driver.Begin(R"({"op":"tap","path":"buttons/Canvas/A"})"), std::nullopt);
  // Begin only prepares the tap. The click arrives with the next frame, through the normal input
  // path.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(parse(driver.Frame())["ok"], true);
  EXPECT_EQ(clicks, 1);

  // Until answers after the first frame that sees the object shown.
  EXPECT_EQ(driver.Begin(R"({"op":"until","path":"buttons/Canvas/Hidden"})"), std::nullopt);
  EXPECT_EQ(driver.Frame(), std::nullopt);
  engine.FindObject("buttons/Canvas/Hidden")->SetActive(true);
  json shown = parse(driver.Frame());
  EXPECT_EQ(shown["ok"], true) << shown.dump();
  EXPECT_EQ(driver.Frame(), std::nullopt);  // nothing waits: a plain frame
  // Three frames for the step, one for the tap, two for the wait and one plain frame make 7. The
  // frame run by Load goes straight to the engine and is not counted.
  EXPECT_EQ(parse(driver.Begin(R"({"op":"stats"})"))["frames"], 7);
}

TEST_F(DriverTest, NetworkAndLogAndUnknownOps) {
  EXPECT_EQ(Ask({{"op", "network"}, {"reachable", false}})["reachable"], false);
  EXPECT_FALSE(Reachability::IsReachable());
  // The override is shared by the whole process, so it must be cleared or later tests would run as
  // if offline.
  Reachability::SetOverride(std::nullopt);
  // Reading the log also empties it. This first call drops earlier lines, and the last one finds
  // nothing left.
  Ask({{"op", "log"}});
  Platform::Log::Warning("hello");
  json log = Ask({{"op", "log"}});
  EXPECT_THAT(log["lines"].get<std::vector<std::string>>(), ::testing::Contains("warning: hello"));
  EXPECT_EQ(Ask({{"op", "log"}})["lines"].size(), 0u);
  // This driver was given nothing but the engine, so the store operation has nothing to act on and
  // says so.
  EXPECT_EQ(Ask({{"op", "store"}, {"next", "complete"}})["error"], "not available");
  EXPECT_EQ(Ask({{"op", "app"}, {"event", "sideways"}})["ok"], false);
}

TEST_F(DriverTest, BrowserListsWhatTheAppOpened) {
  // The list of opened addresses is shared by the whole process. It is cleared before the test for
  // a known start and again after it for the tests that follow.
  Browser::ResetForTests();
  EXPECT_EQ(Ask({{"op", "browser"}}), json::parse(R"({"ok":true,"urls":[]})"));
  Browser::Open("https://host.test/sign-in?x=1");
  Browser::Open("http://refused.test/");
  EXPECT_EQ(Ask({{"op", "browser"}})["urls"],
            json::array({"https://host.test/sign-in?x=1", "http://refused.test/"}));
  Browser::ResetForTests();
}

TEST_F(DriverTest, DeepLinkDeliversThroughTheReceiverOnlyLinksOfTheScheme) {
  std::vector<std::string> got;
  // The receiver is shared by the whole process and the handler writes to a local vector, so the
  // connection must be cut before this test returns.
  Connection c = DeepLinkReceiver::Instance().LinkActivated().Connect(
      [&](const std::string& url) { got.push_back(url); });
  EXPECT_EQ(Ask({{"op", "deeplink"}, {"url", "corvel://login?code=1"}})["ok"], true);
  json other = Ask({{"op", "deeplink"}, {"url", "https://host.test/"}});
  EXPECT_EQ(other["ok"], false);
  EXPECT_THAT(other["error"].get<std::string>(), ::testing::HasSubstr("corvel"));
  EXPECT_EQ(Ask({{"op", "deeplink"}})["ok"], false);
  c.Disconnect();
  // The link of another scheme and the command without a link were both refused, and neither
  // reached the handler.
  EXPECT_EQ(got, std::vector<std::string>{"corvel://login?code=1"});
}
