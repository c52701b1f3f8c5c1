/*
 * Checks the hooks that the engine drives on behaviours, the launch listener they register with,
 * and the log tracer with its line format. A counting behaviour turns each hook call into a
 * number, so a test can run a known count of frames, or send pause and focus, and compare.
 * Listener and tracer are singletons with static state, which the tests that use them reset first.
 * The line format is tested without an engine, against a fixed clock.
 */
#include <gmock/gmock.h>

#include "FrameTestSupport.h"
#include "client/frame/CoreBehaviour.h"
#include "client/frame/DebugLogTracer.h"
#include "client/frame/LunchListener.h"
#include "client/frame/TraceItem.h"
#include "platform/os/LocalClock.h"

using namespace FrameTest;
using Quivo::ApplicationUtility::LunchListener;

namespace {

class Counting : public Quivo::InitializerBase::CoreBehaviour {
 public:
  int instantiated = 0, started = 0, intervals = 0, suspends = 0, lunches = 0;
  int* removed = nullptr;
  void OnInstantiated() override { ++instantiated; }
  void OnStart() override { ++started; }
  void OnInterval() override { ++intervals; }
  void OnSuspend() override { ++suspends; }
  void OnLunch() override { ++lunches; }
  // The count goes through a pointer to the test's own variable, because the component can no
  // longer be read once it is destroyed.
  void OnRemove() override {
    if (removed) ++*removed;
  }
};

}  // namespace

TEST_F(ClientFrameTest, CoreBehaviourHooksIntervalsAndLaunchNotifications) {
  LunchListener::ResetStatics();
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  engine->Frame();
  auto* a = engine->CreateObject("A")->AddComponent<Counting>();
  auto* b = engine->CreateObject("B")->AddComponent<Counting>();
  EXPECT_EQ(a->instantiated, 1);
  EXPECT_EQ(LunchListener::Instance()->HandlerCount(), 2u);
  engine->RunFrames(3);
  EXPECT_EQ(a->started, 1);
  EXPECT_EQ(a->intervals, 3);

  b->SetEnabled(false);
  engine->RunFrames(3);
  // Both had three intervals when b was disabled. The next three frames leave b at 3, and the
  // first frame after enabling makes it 4, so missed intervals are not made up.
  EXPECT_EQ(b->intervals, 3);  // none while disabled
  b->SetEnabled(true);
  engine->Frame();
  EXPECT_EQ(b->intervals, 4);

  // One pause and resume gives one suspend per behaviour; the later loss and return of focus gives
  // one launch call each.
  engine->SendPause(true);
  engine->SendPause(false);
  EXPECT_EQ(a->suspends, 1);
  EXPECT_EQ(b->suspends, 1);
  EXPECT_TRUE(LunchListener::Instance()->IsQuited());
  engine->SendFocus(false);
  engine->SendFocus(true);
  EXPECT_EQ(a->lunches, 1);
  EXPECT_EQ(b->lunches, 1);

  int removed = 0;
  a->removed = &removed;
  // The key must be read while the component exists. After the destruction it serves to show that
  // the handler has already been taken out, which leaves b's as the one remaining.
  std::string key = a->HandlerKey();
  Platform::Destroy(a->Owner());
  engine->Frame();
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(LunchListener::RemoveHandler(key));  // already gone
  EXPECT_FALSE(LunchListener::RemoveHandler("never-registered"));
  EXPECT_EQ(LunchListener::Instance()->HandlerCount(), 1u);
  // The listener lives on the framework's persistent host object.
  EXPECT_EQ(LunchListener::Instance()->Owner()->Name(), "Quivo_Instance");
  EXPECT_EQ(LunchListener::Instance()->Owner()->GetScene(), &engine->PersistentScene());
}

TEST_F(ClientFrameTest, RemovingAHandlerCreatesNoListener) {
  LunchListener::ResetStatics();
  EXPECT_FALSE(LunchListener::RemoveHandler("x"));
  bool any = false;
  // Searches the objects of the engine by name, so the check itself does not go through
  // Instance().
  engine->VisitAll([&](Platform::GameObject* o) { any |= o->Name() == "Quivo_Instance"; });
  EXPECT_FALSE(any);
}

TEST(TraceItem, FormatsTheLineByKind) {
  Platform::LocalClock::Set(Platform::LocalDateTime::FromLocal(2026, 12, 23, 9, 5, 3, 7));
  struct Case {
    Platform::LogKind kind;
    const char* line;
  };
  // The time parts are written without padding: 9 h, 5 min, 3 s and 7 ms give "9:5:3.7". Error,
  // Assert and Exception share red, and Log has no colour tag.
  for (Case c : {Case{Platform::LogKind::Warning, "[9:5:3.7]<color=yellow>abc</color>\n"},
                 Case{Platform::LogKind::Error, "[9:5:3.7]<color=red>abc</color>\n"},
                 Case{Platform::LogKind::Assert, "[9:5:3.7]<color=red>abc</color>\n"},
                 Case{Platform::LogKind::Exception, "[9:5:3.7]<color=red>abc</color>\n"},
                 Case{Platform::LogKind::Log, "[9:5:3.7]abc\n"}}) {
    Corvel::Utility::LogTrace::TraceItem item("abc", "trace", c.kind);
    EXPECT_EQ(item.Message(), c.line);
    EXPECT_EQ(item.StackTrace(), "trace");
  }
  // The fixed time is global, so it is released for the tests that follow.
  Platform::LocalClock::Reset();
}

TEST_F(ClientFrameTest, LogTracerListensOnlyWhileEnabledAndRecordsNothing) {
  Corvel::Utility::DebugLogTracer::ResetStatics();
  auto* tracer = Corvel::Utility::DebugLogTracer::Instance();
  tracer->Initialize();
  EXPECT_TRUE(tracer->IsListening());
  Platform::Log::Warning("something");
  // The list stays empty although the tracer is listening when the warning is logged.
  EXPECT_TRUE(tracer->LogList().empty());
  tracer->SetEnabled(false);
  EXPECT_FALSE(tracer->IsListening());
}
