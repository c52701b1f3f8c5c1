/*
 * Drives the engine one frame at a time and checks what its components, pumps, late systems and
 * routines did, and in which order. Recorder components and the lambdas write to one shared
 * journal; Take() returns the entries added since it was last called, so the tests call it after
 * set-up to leave only what the next step causes. Behaviour inside a hook is supplied through a
 * Recorder's onUpdate. The later tests cover activation, application notifications, component
 * search and hooks that throw.
 */
#include <gmock/gmock.h>

#include "TestSupport.h"
#include "platform/core/Routine.h"

using namespace Platform;
using namespace CoreTest;
using ::testing::ElementsAre;

namespace {

// The first note is written inside StartRoutine, before anything suspends; after that the loop
// adds one note per frame. The routine uses r after each wait, so it must be hosted by a component
// that lives as long as it does, here r itself.
Routine Stepper(Recorder* r) {
  r->Note("routine-first");
  for (;;) {
    co_await NextFrame();
    r->Note("routine");
  }
}

}  // namespace

TEST_F(EngineTest, OneFrameRunsThePhasesInOrder) {
  GameObject* obj = engine->CreateObject("O");
  auto* rec = obj->AddComponent<Recorder>("o");
  engine->AddPump([] { Journal().push_back("pump"); });
  engine->AddLateSystem([] { Journal().push_back("late-system"); });
  EXPECT_THAT(Take(), ElementsAre("o:Awake", "o:OnEnable"));

  rec->StartRoutine(Stepper(rec));
  EXPECT_THAT(Take(), ElementsAre("o:routine-first"));

  // Destroying the owner from its own Update puts the deferred destruction and the routine step
  // into the same frame.
  rec->onUpdate = [](Recorder& r) { Destroy(r.Owner()); };
  engine->Frame();
  // The object is marked during Update, so it gets no LateUpdate, yet its routine still steps
  // once. OnDisable and OnDestroy come after the late systems, at the very end.
  EXPECT_THAT(Take(), ElementsAre("o:Start", "o:Update", "pump", "o:routine", "late-system",
                                  "o:OnDisable", "o:OnDestroy"));
  engine->Frame();
  // Pumps and late systems belong to the engine, so they go on after the object is gone.
  EXPECT_THAT(Take(), ElementsAre("pump", "late-system"));
}

TEST_F(EngineTest, VirtualClockAdvancesASixtiethPerFrameWithoutDrift) {
  engine->RunFrames(60);
  // A frame is 16,666.67 microseconds. Adding a rounded 16,666 each time would give 999,960 here,
  // so the time has to be derived without accumulating the rounding.
  EXPECT_EQ(engine->TimeMicros(), 1'000'000);
  // These frames bring the total to 216,000, one hour, where a loss of two thirds of a microsecond
  // per frame would have grown to 144,000.
  engine->RunFrames(60 * 3600 - 60);
  EXPECT_EQ(engine->TimeMicros(), 3600LL * 1'000'000);
}

TEST_F(EngineTest, DestructionIsDeferredToTheEndOfTheFrame) {
  GameObject* a = engine->CreateObject("A");
  auto* ra = a->AddComponent<Recorder>("a");
  GameObject* b = engine->CreateObject("B");
  auto* rb = b->AddComponent<Recorder>("b");
  GameObject* child = engine->CreateObject("Child", b);
  // The raw pointers dangle once the frame ends, so the checks afterwards go through weak handles.
  // The child is watched too, because destroying b must take its subtree along.
  Weak<GameObject> weakB(b), weakChild(child);
  Weak<Component> weakRb(rb);

  bool seenDuringFrame = false;
  ra->onUpdate = [&](Recorder&) {
    Destroy(b);
    // Still there for the rest of the frame, but marked.
    seenDuringFrame = weakB && weakB->IsDestroying() && weakChild;
  };
  engine->Frame();
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_TRUE(weakB.IsDestroyed());
  EXPECT_TRUE(weakChild.IsDestroyed());
  EXPECT_TRUE(weakRb.IsDestroyed());
  // b was destroyed before its own Update in that frame: it never updated.
  auto j = Take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "b:Update"), 0);
  EXPECT_EQ(std::count(j.begin(), j.end(), "b:OnDestroy"), 1);
}

TEST_F(EngineTest, ObjectsAddedDuringAPhaseRunFromTheNextFrame) {
  GameObject* a = engine->CreateObject("A");
  auto* ra = a->AddComponent<Recorder>("a");
  int spawned = 0;
  ra->onUpdate = [&](Recorder& self) {
    // Only the first Update spawns, otherwise the second frame's journal would hold another new
    // object.
    if (spawned++ == 0) {
      engine->CreateObject("New")->AddComponent<Recorder>("new");
    }
    (void)self;
  };
  Take();
  engine->Frame();
  // Awake and OnEnable run at once inside AddComponent, in the middle of a's Update, while Start
  // and both updates of the new object wait for the next frame.
  EXPECT_THAT(Take(),
              ElementsAre("a:Start", "a:Update", "new:Awake", "new:OnEnable", "a:LateUpdate"));
  engine->Frame();
  // The Start calls come before the first Update of the frame, even though a is older than the new
  // object.
  EXPECT_THAT(Take(),
              ElementsAre("new:Start", "a:Update", "new:Update", "a:LateUpdate", "new:LateUpdate"));
}

TEST_F(EngineTest, InactiveObjectsAwakeWhenFirstShownAndDisableWhenHidden) {
  GameObject* parent = engine->CreateObject("P");
  // The object is hidden before the component is added, so AddComponent has to hold back Awake.
  parent->SetActive(false);
  auto* r = parent->AddComponent<Recorder>("p");
  EXPECT_TRUE(Take().empty());
  engine->Frame();
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("p:Awake", "p:OnEnable"));
  // Disabled before a frame has run, so Start is still owed when it is enabled again.
  r->SetEnabled(false);
  EXPECT_THAT(Take(), ElementsAre("p:OnDisable"));
  engine->Frame();
  EXPECT_TRUE(Take().empty());  // a disabled component neither starts nor updates
  r->SetEnabled(true);
  engine->Frame();
  // Awake is not repeated; only OnEnable and the pending Start are delivered.
  EXPECT_THAT(Take(), ElementsAre("p:OnEnable", "p:Start", "p:Update", "p:LateUpdate"));
}

TEST_F(EngineTest, AppNotificationsReachActiveComponents) {
  engine->CreateObject("O")->AddComponent<Recorder>("o");
  Take();
  engine->SendPause(true);
  engine->SendPause(false);
  EXPECT_THAT(Take(), ElementsAre("o:Pause", "o:Unpause"));
}

TEST_F(EngineTest, FindComponentsCoversLoadedAndPersistentScenesInStableOrder) {
  engine->LoadScene("alpha", LoadSceneMode::Replace);
  engine->LoadScene("beta", LoadSceneMode::Additive);
  engine->Frame();
  GameObject* keeper = engine->CreateObject("Keeper");
  keeper->AddComponent<Recorder>("kept");
  engine->MarkPersistent(keeper);
  std::vector<std::string> labels;
  for (Recorder* r : engine->FindComponents<Recorder>()) labels.push_back(r->label);
  // The scenes come in load order with persistent objects last, and a component on an object that
  // has not awoken, such as "hidden", is listed as well.
  EXPECT_THAT(labels, ElementsAre("root", "hidden", "child", "beta", "kept"));
}

namespace {
class ThrowsInHooks : public Platform::Component {
 public:
  void Awake() override { throw std::runtime_error("awake failed"); }
  void Update() override { throw std::runtime_error("update failed"); }
};
}  // namespace

TEST_F(EngineTest, AThrowingHookIsLoggedAndOthersGoOn) {
  GameObject* obj = engine->CreateObject("O");
  obj->AddComponent<ThrowsInHooks>();
  // Placed behind the throwing component on the same object, so it starts only if the exception
  // does not stop the walk over the components.
  auto* after = obj->AddComponent<Recorder>("after");
  engine->Frame();
  EXPECT_TRUE(after->HasStarted());
  auto logged = [&](const char* text) {
    return std::any_of(logs.begin(), logs.end(), [&](const LogEntry& e) {
      return e.kind == LogKind::Exception && e.message.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(logged("Awake of /O threw: awake failed"));
  // A component whose Awake threw is still updated, so both messages appear.
  EXPECT_TRUE(logged("Update of /O threw: update failed"));
}
