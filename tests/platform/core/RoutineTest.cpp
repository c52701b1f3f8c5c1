/*
 * Exercises coroutines started on a component: when they step, how their waits resume, how they
 * end and what a throw does. The coroutines report through raw pointers to counters and logs held
 * by the test body, and the tests run frames by hand and compare the results. StartRoutine runs a
 * routine up to its first suspension, and later steps need frames. The engine belongs to the
 * fixture and outlives a test's locals, so a routine that loops for ever has to be ended before
 * the test returns.
 */
#include <gmock/gmock.h>

#include <functional>

#include "TestSupport.h"
#include "platform/core/Routine.h"

using namespace Platform;
using namespace CoreTest;
using ::testing::ElementsAre;

namespace {

// Lives as a local inside a coroutine, so its count rises when the coroutine's frame is destroyed,
// even if the body never reaches its end.
struct Sentinel {
  int* destroyed;
  ~Sentinel() { ++*destroyed; }
};

Routine CountFrames(int* steps, int* destroyed) {
  Sentinel s{destroyed};
  for (;;) {
    ++*steps;
    co_await NextFrame();
  }
}

Routine WaitThenMark(double seconds, std::uint64_t* at, Engine* e) {
  co_await WaitSeconds(seconds);
  *at = e->FrameCount();
}

Routine Thrower(bool* reachedThrow) {
  co_await NextFrame();
  *reachedThrow = true;
  throw std::runtime_error("boom");
}

Routine Immediate(int* n) {
  // There is no wait here; the co_return alone makes this function a coroutine, and it finishes on
  // its first step.
  ++*n;
  co_return;
}

Routine ManyChildren(int count, int* n, bool* done) {
  for (int i = 0; i < count; ++i) co_await Immediate(n);
  *done = true;
}

Routine Child(std::vector<std::string>* log) {
  log->push_back("child-1");
  co_await NextFrame();
  log->push_back("child-2");
}

Routine Parent(std::vector<std::string>* log) {
  log->push_back("parent-1");
  co_await Child(log);
  log->push_back("parent-2");
}

// Waits on the handle of a routine that was started on its own, where Parent awaits a child it
// creates itself.
Routine Watcher(RoutineHandle other, std::vector<std::string>* log) {
  co_await other;
  log->push_back("watcher");
}

// The pattern g++ 12 miscompiles is a temporary with non-trivial members inside the co_await
// expression; the safe form builds it first. This keeps the safe form compiling and correct.
Routine TakesCallback(std::function<void()> fn) {
  co_await NextFrame();
  fn();
}
Routine SafeTemporary(int* calls) {
  std::string text(40, 'x');
  // The captured string gives the callable a non-trivial member to keep alive. A damaged copy
  // would add 100, so a total of exactly 1 proves that it arrived whole and ran once.
  auto fn = [text, calls] { *calls += text.size() == 40 ? 1 : 100; };
  co_await TakesCallback(std::move(fn));
}

}  // namespace

TEST_F(EngineTest, FirstStepRunsInsideStartAndLaterStepsOncePerFrame) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  int steps = 0, destroyed = 0;
  host->StartRoutine(CountFrames(&steps, &destroyed));
  EXPECT_EQ(steps, 1);
  engine->RunFrames(3);
  // One step inside StartRoutine plus one in each of three frames makes 4.
  EXPECT_EQ(steps, 4);
  engine.reset();  // the routine still runs; end it while its counters exist
  EXPECT_EQ(destroyed, 1);
}

TEST_F(EngineTest, RoutineEndsWithItsHostAndItsLocalsAreDestroyed) {
  GameObject* obj = engine->CreateObject("H");
  auto* host = obj->AddComponent<Recorder>();
  int steps = 0, destroyed = 0;
  RoutineHandle h = host->StartRoutine(CountFrames(&steps, &destroyed));
  engine->Frame();
  Destroy(obj);
  engine->Frame();  // the routine still steps in the frame of the Destroy call
  // Taken after the frame that destroyed the host, so the three frames below would show any later
  // step.
  int stepsAtEnd = steps;
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(h.IsDone());
  engine->RunFrames(3);
  EXPECT_EQ(steps, stepsAtEnd);
  EXPECT_EQ(engine->RunningRoutineCount(), 0u);
}

TEST_F(EngineTest, ReplacingLoadEndsRoutinesOfItsObjects) {
  engine->LoadScene("alpha", LoadSceneMode::Replace);
  engine->Frame();
  auto* host = engine->FindObject("alpha/Root")->GetComponent<Recorder>();
  int steps = 0, destroyed = 0;
  host->StartRoutine(CountFrames(&steps, &destroyed));
  engine->LoadScene("beta", LoadSceneMode::Replace);
  engine->Frame();
  EXPECT_EQ(destroyed, 1);
  // Still the single step from StartRoutine: the frame that replaces the scene ends the routine
  // before it can step again.
  EXPECT_EQ(steps, 1);
}

TEST_F(EngineTest, SecondsWaitsUseTheIntegerFrameClock) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  struct Case {
    double seconds;
    std::uint64_t frames;
  };
  // The pairs follow from 60 frames a second: 0.1 s is 6 frames and 2 s is 120. A wait of 0 s
  // still costs one frame.
  for (Case c : {Case{1.0, 60}, Case{0.1, 6}, Case{2.0, 120}, Case{0.0, 1}}) {
    std::uint64_t at = 0, start = engine->FrameCount();
    host->StartRoutine(WaitThenMark(c.seconds, &at, engine.get()));
    // Two spare frames let a late resume record its frame, so the comparison can show how late it
    // was.
    engine->RunFrames(int(c.frames) + 2);
    EXPECT_EQ(at - start, c.frames) << c.seconds;
  }
}

// Started inside a frame, before that frame's routine phase: a wait whose deadline has already
// come (0 seconds) still waits for the next frame, like a next-frame wait does.
TEST_F(EngineTest, AZeroSecondsWaitStartedFromUpdateResumesNextFrame) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  struct Case {
    double seconds;
    std::uint64_t frames;
  };
  // 1/120 s is half a frame and is expected to take one whole frame, the same as 0 s.
  for (Case c : {Case{0.0, 1}, Case{1.0 / 120, 1}, Case{0.1, 6}}) {
    std::uint64_t at = 0, start = 0;
    host->onUpdate = [&](Recorder& r) {
      start = engine->FrameCount();
      r.StartRoutine(WaitThenMark(c.seconds, &at, engine.get()));
      // Clearing the hook keeps this to one start per case; another update would move the start
      // frame and launch a second wait.
      r.onUpdate = nullptr;
    };
    engine->RunFrames(int(c.frames) + 3);
    // The start stays 0 if the hook never ran, which would make the difference below meaningless.
    ASSERT_NE(start, 0u) << c.seconds;
    EXPECT_EQ(at - start, c.frames) << c.seconds;
  }
}

TEST_F(EngineTest, AThrowingRoutineEndsAloneAndIsLogged) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  bool reached = false;
  int steps = 0, destroyed = 0;
  RoutineHandle bad = host->StartRoutine(Thrower(&reached));
  host->StartRoutine(CountFrames(&steps, &destroyed));
  engine->RunFrames(3);
  EXPECT_TRUE(reached);
  EXPECT_TRUE(bad.IsDone());
  EXPECT_TRUE(bad.Failed());
  // The counting routine took its first step and three more, so the throw next to it cost it
  // nothing.
  EXPECT_EQ(steps, 4);
  // Ends the endless counting routine while the counters it points to still exist.
  engine.reset();
  bool logged = std::any_of(logs.begin(), logs.end(), [](const LogEntry& e) {
    return e.kind == LogKind::Exception && e.message.find("boom") != std::string::npos;
  });
  EXPECT_TRUE(logged);
}

TEST_F(EngineTest, TheFailureListenerHearsWhereAndWhatOfAThrowingRoutine) {
  GameObject* obj = engine->CreateObject("H");
  auto* host = obj->AddComponent<Recorder>();
  std::vector<std::pair<std::string, std::string>> heard;
  engine->SetRoutineFailureListener(
      [&](const std::string& where, const std::string& what) { heard.emplace_back(where, what); });
  bool reached = false;
  int steps = 0, destroyed = 0;
  host->StartRoutine(CountFrames(&steps, &destroyed));
  host->StartRoutine(Thrower(&reached));
  engine->RunFrames(3);
  // Two routines ran but only one threw, so there is exactly one report; the assert also guards
  // the indexing below.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, obj->Path());
  EXPECT_EQ(heard[0].second, "boom");
  engine.reset();
}

TEST_F(EngineTest, ChildRoutinesRunToTheirEndAndWatchersWait) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  std::vector<std::string> log;
  RoutineHandle parent = host->StartRoutine(Parent(&log));
  host->StartRoutine(Watcher(parent, &log));
  // The child's first part already runs inside StartRoutine, while the watcher has only begun to
  // wait and has logged nothing.
  EXPECT_THAT(log, ElementsAre("parent-1", "child-1"));
  engine->RunFrames(2);
  EXPECT_THAT(log, ElementsAre("parent-1", "child-1", "child-2", "parent-2", "watcher"));
}

// A parent starts before its child, so the walk of a frame passes the parent before the child
// ends; the parent still goes on in that frame, and so does its own parent, also when the parent
// was started from Update.
Routine Grandparent(std::vector<std::string>* log, Engine* e) {
  log->push_back("grandparent-1 @" + std::to_string(e->FrameCount()));
  co_await Parent(log);
  log->push_back("grandparent-2 @" + std::to_string(e->FrameCount()));
}
Routine EndsNextFrame(std::vector<std::string>* log, Engine* e) {
  co_await NextFrame();
  log->push_back("child ends @" + std::to_string(e->FrameCount()));
}
Routine AwaitsAChild(std::vector<std::string>* log, Engine* e) {
  log->push_back("parent starts @" + std::to_string(e->FrameCount()));
  co_await EndsNextFrame(log, e);
  log->push_back("parent goes on @" + std::to_string(e->FrameCount()));
}

TEST_F(EngineTest, AParentGoesOnInTheFrameItsChildEnds) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  std::vector<std::string> log;
  // Read outside a frame: the lines logged inside StartRoutine carry this number, and those from
  // the next frame carry one more.
  const std::uint64_t f = engine->FrameCount();
  host->StartRoutine(Grandparent(&log, engine.get()));
  engine->Frame();
  EXPECT_THAT(log, ElementsAre("grandparent-1 @" + std::to_string(f), "parent-1", "child-1",
                               "child-2", "parent-2", "grandparent-2 @" + std::to_string(f + 1)));

  log.clear();
  auto* starter = engine->CreateObject("S")->AddComponent<Recorder>();
  starter->onUpdate = [&](Recorder& self) {
    // The routine logs its first line during StartRoutine, so the log is no longer empty at the
    // next update and only one is started.
    if (log.empty()) self.StartRoutine(AwaitsAChild(&log, engine.get()));
  };
  engine->RunFrames(3);
  ASSERT_EQ(log.size(), 3u);
  // The start frame is read back from the text after the '@', because the routine starts inside a
  // frame that the test does not number itself.
  const std::string started = log[0].substr(log[0].find('@') + 1);
  const std::string next = std::to_string(std::stoull(started) + 1);
  EXPECT_THAT(log, ElementsAre("parent starts @" + started, "child ends @" + next,
                               "parent goes on @" + next));
}

TEST_F(EngineTest, ImmediatelyFinishingChildrenDoNotGrowTheStack) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  int n = 0;
  bool done = false;
  // The whole loop runs inside this call, since no child suspends. If each finished child left a
  // stack frame behind, 200,000 of them would overflow the stack.
  host->StartRoutine(ManyChildren(200000, &n, &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(n, 200000);
}

TEST_F(EngineTest, CallbacksBuiltBeforeTheAwaitSurviveIt) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  int calls = 0;
  host->StartRoutine(SafeTemporary(&calls));
  engine->RunFrames(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, OperationWaitsResumeOnALaterFrameOnceDone) {
  auto* host = engine->CreateObject("H")->AddComponent<Recorder>();
  auto op = std::make_shared<ManualOperation>();
  std::vector<std::string> log;
  struct Local {
    // The operation is passed by value, so the coroutine shares its ownership for as long as it
    // waits.
    static Routine Run(std::shared_ptr<ManualOperation> op, std::vector<std::string>* log) {
      co_await WaitFor(op);
      log->push_back("resumed");
    }
  };
  host->StartRoutine(Local::Run(op, &log));
  engine->RunFrames(3);
  EXPECT_TRUE(log.empty());
  op->Complete();
  // One frame after completion is enough; the three before it show that an unfinished operation
  // keeps the routine waiting.
  engine->Frame();
  EXPECT_THAT(log, ElementsAre("resumed"));
}
