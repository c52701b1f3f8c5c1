// The popup queue, stepped frame by frame over the app's real popup screen.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "client/dialogs/AlertUtil.h"
#include "client/dialogs/RoutineFailureAlert.h"

namespace DialogTest {
namespace {

// Checks the popup queue through the manager's calls and the loaded scenes: a request is queued,
// frames run until the "popup" scene is there, the message is read and a tap closes it. Two states
// must be kept apart: IsOpen() turns false in the frame of the closing tap, while the scene can
// stay loaded a little longer. A test that waits for the next popup therefore also compares the
// message, or first waits until the old scene is gone.
constexpr const char* kMessage = "popup/Canvas/Window/Message";
constexpr const char* kClose = "popup/Canvas/Window/CloseButton";
constexpr const char* kWhitespace = "popup/Canvas/Whitespace";

bool ShowsPopup(Platform::Engine& engine) {
  return engine.FindScene("popup") != nullptr;
}

TEST_F(DialogTest, PopupsRequestedInOneFrameAreShownOneAfterAnotherInOrder) {
  std::vector<std::string> acknowledged;
  Popups().OpenRequest("一つ目\n二行目", [&] { acknowledged.push_back("first"); });
  Popups().OpenRequest("second", [&] { acknowledged.push_back("second"); });
  Corvel::Utility::AlertUtil::Popup("third");
  EXPECT_FALSE(Popups().IsOpen()) << "nothing opens inside the request call";
  EXPECT_FALSE(ShowsPopup(*engine));

  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); })) << "popup " << i;
    EXPECT_EQ(ScenesNamed("popup"), 1);
    engine->Frame();  // the screen's set-up has run
    shown.push_back(TextAt(kMessage));
    Tap(kClose);
    // While it goes, no second popup screen comes up beside it.
    ASSERT_TRUE(StepUntil([&] {
      // The check sits in the predicate, which StepUntil calls before each frame and once at the
      // end, so an overlap of a single frame is caught.
      EXPECT_LE(ScenesNamed("popup"), 1);
      return !ShowsPopup(*engine);
    }));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"一つ目\n二行目", "second", "third"}));
  EXPECT_EQ(acknowledged, (std::vector<std::string>{"first", "second"}));
  // Half a second is five times the 0.1 s wait between looks at the queue, enough for a stray
  // fourth popup to appear.
  engine->RunFrames(30);
  EXPECT_FALSE(ShowsPopup(*engine));
  EXPECT_FALSE(Popups().IsOpen());
}

struct CloseCase {
  // Becomes the end of the test's name, so it must be unique and hold no spaces or punctuation.
  const char* name;
  std::vector<const char*> taps;  // one frame each
  int expectedActions;
};

class PopupCloseTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PopupCloseTest, ClosesAndRunsTheActionOnlyFromTheCloseButtonAndOnlyOnce) {
  const CloseCase& c = GetParam();
  int actions = 0;
  Popups().OpenRequest("message", [&] { ++actions; });
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); }));
  engine->Frame();
  // The std::string makes this a comparison of text and not of pointers. Only the surrounding area
  // is tapped near its corner, as the window covers its centre.
  for (const char* target : c.taps) Tap(target, target == std::string(kWhitespace));
  EXPECT_FALSE(Popups().IsOpen());
  ASSERT_TRUE(StepUntil([&] { return !ShowsPopup(*engine); }));
  EXPECT_EQ(actions, c.expectedActions);
}

// The first tap decides: after a tap on the surrounding area the close button runs nothing, hence
// 0 for the last case.
INSTANTIATE_TEST_SUITE_P(
    Taps, PopupCloseTest,
    ::testing::Values(CloseCase{"CloseButton", {kClose}, 1},
                      CloseCase{"CloseButtonDoubleTap", {kClose, kClose}, 1},
                      CloseCase{"SurroundingArea", {kWhitespace}, 0},
                      CloseCase{"SurroundingAreaThenCloseButton", {kWhitespace, kClose}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, AThrowingAcknowledgementActionClosesThePopupAndTheQueueGoesOn) {
  Popups().OpenRequest("first", [] { throw std::runtime_error("action failed"); });
  Popups().OpenRequest("second", {});
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); }));
  engine->Frame();
  Tap(kClose);
  EXPECT_FALSE(Popups().IsOpen());
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine) && TextAt(kMessage) == "second"; }))
      << "the queue stalled behind the failed popup";
  EXPECT_EQ(ScenesNamed("popup"), 1);
  int logged = 0;
  for (const auto& e : logs) {
    logged += e.kind == Platform::LogKind::Exception &&
              e.message == std::string("onClick of ") + kClose + " threw: action failed";
  }
  EXPECT_EQ(logged, 1);
  Tap(kClose);
  ASSERT_TRUE(StepUntil([&] { return !ShowsPopup(*engine); }));
}

// StartRoutine is called on a component, so the routine needs one to own it; this one adds nothing
// of its own.
class Host : public Platform::Component {};

// The wait comes first so that the exception leaves the routine when the engine resumes it, not
// inside the StartRoutine call.
Platform::Routine FailsAfterAFrame() {
  co_await Platform::NextFrame();
  throw std::runtime_error("the preference file could not be written");
}

TEST_F(DialogTest, ARoutineEndedByAnExceptionIsLoggedWithItsScreenAndShowsTheErrorPopup) {
  Corvel::Application::Manager::RoutineFailureAlert::Install(*engine);
  Platform::GameObject* object = engine->CreateObject("Steps", engine->FindObject("base/Canvas"));
  object->AddComponent<Host>()->StartRoutine(FailsAfterAFrame());
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); }));
  engine->Frame();
  EXPECT_EQ(TextAt(kMessage), Corvel::Application::Manager::RoutineFailureAlert::Message);
  // The way on: its close button leads to the title screen.
  EXPECT_TRUE(bool(Popups().Callback()));
  int logged = 0;
  for (const auto& e : logs) {
    logged += e.kind == Platform::LogKind::Exception &&
              e.message.find("base/Canvas/Steps") != std::string::npos &&
              e.message.find("could not be written") != std::string::npos;
  }
  EXPECT_EQ(logged, 1);
}

TEST_F(DialogTest, ATapOnTheWindowItselfClosesNothing) {
  Popups().OpenRequest("message", {});
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); }));
  engine->Frame();
  Tap("popup/Canvas/Window");
  engine->RunFrames(10);
  EXPECT_TRUE(ShowsPopup(*engine));
  EXPECT_TRUE(Popups().IsOpen());
}

TEST_F(DialogTest, APopupRemovedByAReplacingLoadDoesNotHoldUpTheQueue) {
  int firstActions = 0;
  Popups().OpenRequest("first", [&] { ++firstActions; });
  Popups().OpenRequest("second", {});
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); }));
  engine->Frame();
  ASSERT_EQ(TextAt(kMessage), "first");

  // Replacing the scenes takes the popup away without a tap, so its action must not run although
  // the queue moves on.
  engine->LoadScene("base", Platform::LoadSceneMode::Replace);
  ASSERT_TRUE(StepUntil([&] { return !ShowsPopup(*engine); }));
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine) && TextAt(kMessage) == "second"; }))
      << "the queue stalled behind a popup nobody can close";
  EXPECT_EQ(firstActions, 0);
  Tap(kClose);
  ASSERT_TRUE(StepUntil([&] { return !ShowsPopup(*engine); }));
  EXPECT_FALSE(Popups().IsOpen());
}

TEST_F(DialogTest, APopupScreenThatCannotBeLoadedIsSkippedNotWaitedForForEver) {
  std::filesystem::remove(screens / "popup.json");
  Popups().OpenRequest("first", {});
  Popups().OpenRequest("second", {});
  // An empty queue alone would not show that the last request taken from it is finished too.
  ASSERT_TRUE(StepUntil([&] { return Popups().QueuedCount() == 0 && !Popups().IsOpen(); }));
  int errors = 0;
  for (const auto& e : logs) errors += e.kind == Platform::LogKind::Error ? 1 : 0;
  EXPECT_GE(errors, 2);
  // Teardown fails on each Error entry still in logs, so these go once counted; errors logged
  // after this line still fail the test.
  logs.clear();  // expected errors
}

TEST_F(DialogTest, TheNextPopupFollowsAClosedOneNoSoonerThanATenthOfASecond) {
  Popups().OpenRequest("first", {});
  Popups().OpenRequest("second", {});
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); }));
  engine->Frame();
  Tap(kClose);
  const auto closedAt = engine->TimeMicros();
  ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine) && TextAt(kMessage) == "second"; }));
  // The tap lands two frames after the popup appeared. By the table in the next test the second
  // popup then comes at +10, eight frames or about 133,000 microseconds after the close.
  EXPECT_GE(engine->TimeMicros() - closedAt, 100'000);
}

TEST_F(DialogTest, TheNextPopupOpensOnTheExactFrameTheQueueGives) {
  // The routine looks at an open popup in the frame after it appeared, then every 0.1 s and one
  // frame more: six frames of the 1/60 s virtual clock plus one, so at +1, +8, +15, ... The
  // first look that finds it closed begins loading the next one, which appears two frames later.
  // A look in the frame of the close comes after the tap (input goes before routines).
  struct Case {
    int closeAt;  // frames after the first popup appeared
    int nextAt;
  };
  const Case cases[] = {
      {2, 10},   // just after the first look: the whole wait
      {8, 10},   // in the frame of the second look
      {9, 17},   // just after it: the next wait
      {15, 17},  // in the frame of the third look
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("closed at +" + std::to_string(c.closeAt));
    Popups().OpenRequest("first", {});
    Popups().OpenRequest("second", {});
    ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine); }));
    const std::uint64_t appeared = engine->FrameCount();
    while (engine->FrameCount() + 1 < appeared + c.closeAt) engine->Frame();
    // Tap runs a frame itself, so the loop above stops one frame short: for closeAt 2 it leaves
    // off at +1 and the tap is handled at +2.
    Tap(kClose);
    ASSERT_EQ(engine->FrameCount(), appeared + c.closeAt);
    ASSERT_TRUE(StepUntil([&] { return ShowsPopup(*engine) && TextAt(kMessage) == "second"; }));
    EXPECT_EQ(engine->FrameCount() - appeared, std::uint64_t(c.nextAt));
    engine->Frame();
    Tap(kClose);
    // The old screen must be gone before the next case, or its first wait would end at once on
    // this popup and count from the wrong frame.
    ASSERT_TRUE(StepUntil([&] { return !ShowsPopup(*engine); }));
  }
}

}  // namespace
}  // namespace DialogTest
