/*
 * Checks the queue that starts coroutines one per frame, and the scene requests that go through
 * it. A request is queued, shows "loading" over the old screen, replaces it with the target and
 * may add the overlay. The tests count frames from the call, so the expected scene lists depend on
 * these steps keeping their pace. The last test covers how the client singleton is found, created
 * and withheld after quit.
 */
#include <gmock/gmock.h>

#include "FrameTestSupport.h"
#include "client/frame/CoroutineManager.h"
#include "client/frame/LoadableSceneOption.h"
#include "client/frame/SceneLoadRequest.h"

using namespace FrameTest;
using Corvel::Application::Manager::CoroutineManager;
using Corvel::Scripts::Data::Definition::LoadableSceneOption;
using Corvel::Scripts::Data::Definition::LoadableSceneOptionExtension;
using Corvel::Scripts::Domain::SceneLoadRequest;
using ::testing::ElementsAre;

namespace {

// Records the frame in which its body runs. The name is taken by value because the body runs after
// the call has returned; the log and the engine are pointers and must outlive the routine.
Platform::Routine Mark(std::vector<std::pair<std::string, std::uint64_t>>* log, std::string name,
                       Platform::Engine* e) {
  log->emplace_back(std::move(name), e->FrameCount());
  co_return;
}

Platform::Routine ThrowAtOnce() {
  throw std::runtime_error("first step failed");
  // Never reached, but it makes the function a coroutine. Without it the exception would leave the
  // call itself, before the runner had received anything.
  co_return;
}

}  // namespace

TEST_F(ClientFrameTest, QueuedRoutinesStartOnePerFrameInQueueOrder) {
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  engine->Frame();
  std::vector<std::pair<std::string, std::uint64_t>> log;
  auto* runner = CoroutineManager::Instance();
  runner->StartCoroutineRequest(Mark(&log, "a", engine.get()));
  runner->StartCoroutineRequest(ThrowAtOnce());
  runner->StartCoroutineRequest(Mark(&log, "c", engine.get()));
  EXPECT_TRUE(log.empty());  // nothing starts inside the call
  engine->RunFrames(4);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, "a");
  EXPECT_EQ(log[1].first, "c");
  // With "a" in frame n, the throwing routine uses n+1 and "c" starts in n+2. A failed start costs
  // its frame but does not stop the queue.
  EXPECT_EQ(log[1].second - log[0].second, 2u);  // the thrower took the frame in between
  EXPECT_TRUE(Logged(Platform::LogKind::Exception, "first step failed"));
}

TEST_F(ClientFrameTest, AReplacingLoadEndsTheRunnerAndItsQueue) {
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  engine->Frame();
  std::vector<std::pair<std::string, std::uint64_t>> log;
  auto* runner = CoroutineManager::Instance();
  // The routine is still waiting when the replacing load is requested, and the three frames that
  // follow would have started it if the queue had survived.
  runner->StartCoroutineRequest(Mark(&log, "never", engine.get()));
  engine->LoadScene("gacha", Platform::LoadSceneMode::Replace);
  engine->RunFrames(3);
  EXPECT_TRUE(log.empty());
  EXPECT_NE(CoroutineManager::Instance(), nullptr);  // a new, empty runner
  EXPECT_EQ(CoroutineManager::Instance()->QueuedCount(), 0u);
}

TEST_F(ClientFrameTest, SceneNamesOfTheLoadableOptions) {
  struct Case {
    int value;
    const char* name;
  };
  // Values 5 to 7 and those outside the range, such as 42 and -1, give an empty name.
  for (Case c : {Case{0, "gacha"}, Case{1, "market"}, Case{2, "market_listing"}, Case{3, "home"},
                 Case{4, "collections"}, Case{5, ""}, Case{6, ""}, Case{7, ""}, Case{8, "menu"},
                 Case{9, "login"}, Case{10, "preparation"}, Case{42, ""}, Case{-1, ""}}) {
    EXPECT_EQ(LoadableSceneOptionExtension::ToSceneName(LoadableSceneOption(c.value)), c.name)
        << c.value;
  }
}

TEST_F(ClientFrameTest, ARequestShowsLoadingThenReplacesAndAddsTheOverlay) {
  engine->LoadScene("login", Platform::LoadSceneMode::Replace);
  engine->Frame();
  SceneLoadRequest(LoadableSceneOption::Home, true).LoadScene();
  engine->Frame();  // the runner starts the request: "loading" is requested
  engine->Frame();  // "loading" is on top of the old screen
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("login", "loading"));
  // One of these frames issues the replacing load and the next shows its effect, so a request
  // takes four frames from the call to the final screen.
  engine->RunFrames(2);
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("home", "OverlayMenu"));

  SceneLoadRequest(LoadableSceneOption::Login, false).LoadScene();
  engine->RunFrames(5);
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("login"));
}

TEST_F(ClientFrameTest, ARequestWhoseTargetFailsToLoadTakesTheLoadingScreenAwayAnyway) {
  // No "market" among the test screens: the replacing load fails and removes nothing, so only
  // the request's own unloading can take "loading" away.
  struct Case {
    bool overlay;
    std::vector<std::string> after;
  };
  // Each round starts with a replacing load of "login", which also clears the overlay left by the
  // round before.
  for (const Case& c : {Case{false, {"login"}}, Case{true, {"login", "OverlayMenu"}}}) {
    SCOPED_TRACE(c.overlay ? "with the overlay" : "without the overlay");
    engine->LoadScene("login", Platform::LoadSceneMode::Replace);
    engine->Frame();
    SceneLoadRequest(LoadableSceneOption::Market, c.overlay).LoadScene();
    engine->RunFrames(2);
    ASSERT_THAT(engine->LoadedSceneNames(), ElementsAre("login", "loading"));
    engine->RunFrames(2);
    // The old screen survives because the replacement failed, and the overlay is still added when
    // it was asked for.
    EXPECT_EQ(engine->LoadedSceneNames(), c.after);
    EXPECT_TRUE(Logged(Platform::LogKind::Error, "scene 'market' was not loaded"));
  }
}

TEST_F(ClientFrameTest, TwoRequestsInOneFrameRunInTurnAndTheLastOneWins) {
  engine->LoadScene("login", Platform::LoadSceneMode::Replace);
  engine->Frame();
  SceneLoadRequest(LoadableSceneOption::Home, true).LoadScene();
  SceneLoadRequest(LoadableSceneOption::Gacha, true).LoadScene();
  // Two requests at four frames each. Both run to the end, so home is loaded and then replaced by
  // gacha.
  engine->RunFrames(8);
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("gacha", "OverlayMenu"));
}

TEST_F(ClientFrameTest, ClientSingletonFindsCreatesAndStopsAtQuit) {
  // Two on one screen: the first found serves and nothing is created.
  engine->LoadScene("twin", Platform::LoadSceneMode::Replace);
  engine->Frame();
  TestSingleton* first = TestSingleton::Instance();
  EXPECT_EQ(first, engine->FindObject("twin/A")->GetComponent<TestSingleton>());
  // The second component is left in place: finding the first one does not remove its twin.
  EXPECT_EQ(engine->FindComponents<TestSingleton>().size(), 2u);

  // None: one is created on a persistent object that survives a replacing load.
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  engine->Frame();
  TestSingleton* made = TestSingleton::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Owner()->Name(), "Corvel.Test.TestSingleton (singleton)");
  engine->LoadScene("gacha", Platform::LoadSceneMode::Replace);
  engine->Frame();
  EXPECT_EQ(TestSingleton::Instance(), made);

  engine->SendQuit();
  // After quit no instance is handed out, even though one was available a moment before, so
  // callers must expect null during shutdown.
  EXPECT_EQ(TestSingleton::Instance(), nullptr);
}
