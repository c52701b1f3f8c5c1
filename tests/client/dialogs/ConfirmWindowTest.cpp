// The confirm dialog queue, stepped frame by frame over the app's real confirm screen.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "client/dialogs/ConfirmWindow.h"
#include "platform/ui/Image.h"

namespace DialogTest {
namespace {

using Quivo::Core::Confirm::ConfirmOption;
using Quivo::Core::Confirm::ConfirmWindowManager;

// Drives the confirm queue from outside: a test queues requests, steps frames until the "confirm"
// scene is loaded, then reads widgets by path and taps option buttons. Requests go to a static
// manager, which the fixture resets before each test. Once the scene appears, one more frame has
// to run before a tap, since Tap aims at the rectangle that layout gives the button. The fixture's
// teardown fails on Error log entries but not on Exception ones, so a test may provoke an
// exception and count its entry.
constexpr const char* kTitle = "confirm/Canvas/Window/Title";
constexpr const char* kMessage = "confirm/Canvas/Window/Message";
constexpr const char* kOptions = "confirm/Canvas/Window/Options";

// n counts from 1, unlike Child(), which counts from 0: Option(2, "Label") gives
// "confirm/Canvas/Window/Options/Option2/Label".
std::string Option(int n, const char* child) {
  return std::string(kOptions) + "/Option" + std::to_string(n) + "/" + child;
}

bool ShowsConfirm(Platform::Engine& engine) {
  return engine.FindScene("confirm") != nullptr;
}

TEST_F(DialogTest, ConfirmShowsTitleMessageAndOptionsInOrderAndRunsTheChosenOne) {
  std::vector<std::string> ran;
  ConfirmWindowManager::OpenRequest(
      "購入確認", "10コインでガチャを引きますか？",
      {ConfirmOption("購入する(10コイン)", [&] { ran.push_back("buy"); }),
       ConfirmOption("いいえ", [&] { ran.push_back("no"); })});
  EXPECT_FALSE(ShowsConfirm(*engine)) << "nothing opens inside the request call";
  // StepUntil counts frames of 1/60 s, so 70 is one second plus ten frames.
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 70)) << "opens within a second";
  engine->Frame();  // layout has placed the buttons

  EXPECT_EQ(TextAt(kTitle), "購入確認");
  EXPECT_EQ(TextAt(kMessage), "10コインでガチャを引きますか？");
  Platform::GameObject* options = engine->FindObject(kOptions);
  ASSERT_NE(options, nullptr);
  ASSERT_EQ(options->ChildCount(), 2u);
  EXPECT_EQ(TextAt(Option(1, "Label")), "購入する(10コイン)");
  EXPECT_EQ(TextAt(Option(2, "Label")), "いいえ");
  // Positions on screen are compared, as the child order alone would not show that the layout runs
  // from left to right.
  EXPECT_LT(engine->FindObject(Option(1, "Button"))->WorldRect().x,
            engine->FindObject(Option(2, "Button"))->WorldRect().x);
  EXPECT_EQ(options->Child(0)->Rect().localScale.x, 1.0f);
  // The action is filled, the way back beside it outlined: never two filled buttons.
  auto fill = [&](int n) {
    return engine->FindObject(Option(n, "Button"))->GetComponent<Platform::Image>()->Color();
  };
  EXPECT_LT(fill(1).r, 0.5f);
  EXPECT_EQ(fill(2), (Platform::Color{1, 1, 1, 1}));
  EXPECT_GT(engine->FindObject(Option(2, "Button"))->GetComponent<Platform::Image>()->BorderWidth(),
            0.0f);

  // Tap runs the frame that handles the press, so the action has already run when it returns.
  Tap(Option(2, "Button"));
  EXPECT_EQ(ran, (std::vector<std::string>{"no"}));
  ASSERT_TRUE(StepUntil([&] { return !ShowsConfirm(*engine); }, 5));
}

TEST_F(DialogTest, ADoubleTapOnAnOptionRunsItsActionOnce) {
  int runs = 0;
  ConfirmWindowManager::OpenRequest(
      "キャッシュクリア", "message",
      {ConfirmOption("実行する", [&] { ++runs; }), ConfirmOption("キャンセル")});
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 70));
  engine->Frame();
  Tap(Option(1, "Button"));
  ASSERT_TRUE(ShowsConfirm(*engine)) << "the second tap must land while the screen is still up";
  Tap(Option(1, "Button"));
  ASSERT_TRUE(StepUntil([&] { return !ShowsConfirm(*engine); }, 5));
  EXPECT_EQ(runs, 1);
}

TEST_F(DialogTest, AnOptionWithoutAnActionOnlyClosesAndTheSurroundingAreaDoesNothing) {
  int runs = 0;
  ConfirmWindowManager::OpenRequest(
      "t", "m", {ConfirmOption("実行する", [&] { ++runs; }), ConfirmOption("キャンセル")});
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 70));
  engine->Frame();
  Tap("confirm/Canvas/Outer", true);
  ConfirmWindowManager::CloseRequest();
  // Ten frames are twice the five a close is given below, so one that had begun would show.
  engine->RunFrames(10);
  EXPECT_TRUE(ShowsConfirm(*engine)) << "neither the outer area nor CloseRequest closes it";
  Tap(Option(2, "Button"));
  ASSERT_TRUE(StepUntil([&] { return !ShowsConfirm(*engine); }, 5));
  EXPECT_EQ(runs, 0);
}

TEST_F(DialogTest, AThrowingOptionActionClosesTheDialogAndTheQueueGoesOn) {
  int runs = 0;
  ConfirmWindowManager::OpenRequest("first", "m", {ConfirmOption("ok", [&] {
                                      // Raised before the throw, so a run that fails is counted
                                      // too.
                                      ++runs;
                                      throw std::runtime_error("action failed");
                                    })});
  ConfirmWindowManager::OpenRequest("second", "m", {ConfirmOption("ok")});
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 70));
  engine->Frame();
  Tap(Option(1, "Button"));
  Tap(Option(1, "Button"));
  ASSERT_TRUE(StepUntil([&] { return !ShowsConfirm(*engine); }, 5));
  EXPECT_EQ(runs, 1) << "closing: a second tap runs nothing";
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 130))
      << "the queue stalled behind the failed dialog";
  EXPECT_EQ(TextAt(kTitle), "second");
  int logged = 0;
  for (const auto& e : logs) {
    // The path goes into the expected text, giving "onClick of
    // confirm/Canvas/Window/Options/Option1/Button threw: action failed". Each match adds 1, so an
    // exception logged twice fails the test.
    logged += e.kind == Platform::LogKind::Exception &&
              e.message == Option(1, "Button").insert(0, "onClick of ") + " threw: action failed";
  }
  EXPECT_EQ(logged, 1);
}

TEST_F(DialogTest, TwoConfirmRequestsInOneFrameOpenOneAfterAnotherAtLeastASecondApart) {
  ConfirmWindowManager::OpenRequest("first", "m", {ConfirmOption("ok")});
  ConfirmWindowManager::OpenRequest("second", "m", {ConfirmOption("ok")});
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 70));
  const auto firstOpened = engine->FrameCount();
  EXPECT_EQ(TextAt(kTitle), "first");
  engine->Frame();
  Tap(Option(1, "Button"));
  ASSERT_TRUE(StepUntil([&] { return !ShowsConfirm(*engine); }, 5));
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 130));
  EXPECT_EQ(TextAt(kTitle), "second");
  // 60 frames at 1/60 s make the second, measured from opening to opening and not from the close.
  EXPECT_GE(engine->FrameCount() - firstOpened, 60u);
  EXPECT_EQ(ScenesNamed("confirm"), 1);
}

TEST_F(DialogTest, AQueuedConfirmWaitsWhileADialogIsShown) {
  ConfirmWindowManager::OpenRequest("first", "m", {ConfirmOption("ok")});
  ASSERT_TRUE(StepUntil([&] { return ShowsConfirm(*engine); }, 70));
  ConfirmWindowManager::OpenRequest("second", "m", {ConfirmOption("ok")});
  // 200 frames are over three seconds, well past the one-second spacing, so it is the open dialog
  // that holds the second request back.
  engine->RunFrames(200);
  EXPECT_EQ(ScenesNamed("confirm"), 1);
  EXPECT_EQ(TextAt(kTitle), "first");
  // The shown request has left the queue, so the 1 is the second request alone.
  EXPECT_EQ(ConfirmWindowManager::Instance()->QueuedCount(), 1u);
}

}  // namespace
}  // namespace DialogTest
