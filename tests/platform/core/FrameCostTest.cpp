// What a frame costs as trees grow, counted in hook calls and tree steps (never in time), and the
// active-in-hierarchy flags and per-phase lists the frame relies on staying right as trees change.
#include <gmock/gmock.h>

#include <cstdint>
#include <vector>

#include "TestSupport.h"

using namespace Platform;
using namespace CoreTest;

namespace {

class Counter : public Component {
 public:
  int updates = 0;
  int lates = 0;
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
};

// A chain `depth` objects deep, each with a counter; returns the objects, root first.
std::vector<GameObject*> Chain(Engine& engine, int depth) {
  std::vector<GameObject*> chain;
  GameObject* parent = nullptr;
  for (int i = 0; i < depth; ++i) {
    parent = engine.CreateObject("Link", parent);
    parent->AddComponent<Counter>();
    chain.push_back(parent);
  }
  return chain;
}

struct FrameCost {
  std::uint64_t idleSteps;     // tree steps of a frame in which nothing changed
  std::uint64_t changedSteps;  // tree steps of a frame after the deepest object was toggled
  int updatesPerFrame;
};

FrameCost Measure(int depth) {
  Engine engine;
  std::vector<GameObject*> chain = Chain(engine, depth);
  engine.RunFrames(2);
  auto* root = chain.front()->GetComponent<Counter>();
  FrameCost cost{};
  int before = root->updates;
  std::uint64_t steps = GameObject::TreeSteps();
  engine.Frame();
  cost.idleSteps = GameObject::TreeSteps() - steps;
  cost.updatesPerFrame = root->updates - before;
  steps = GameObject::TreeSteps();
  chain.back()->SetActive(false);
  chain.back()->SetActive(true);
  chain.front()->SetActive(false);
  chain.front()->SetActive(true);
  engine.Frame();
  cost.changedSteps = GameObject::TreeSteps() - steps;
  return cost;
}

}  // namespace

TEST(FrameCost, ATreeEightHundredDeepCostsInProportionToItsSize) {
  const FrameCost small = Measure(200);
  const FrameCost deep = Measure(800);
  EXPECT_EQ(small.updatesPerFrame, 1);
  EXPECT_EQ(deep.updatesPerFrame, 1);
  // An idle frame walks nothing; a frame after changes walks each tree a bounded number of times.
  EXPECT_EQ(deep.idleSteps, 0u);
  EXPECT_LE(deep.changedSteps, 8u * 800u);
  EXPECT_LE(deep.changedSteps, 4 * small.changedSteps + 64);
}

TEST(FrameCost, EveryObjectOfADeepTreeUpdatesOncePerFrame) {
  Engine engine;
  std::vector<GameObject*> chain = Chain(engine, 800);
  engine.RunFrames(3);
  for (GameObject* o : chain) {
    auto* c = o->GetComponent<Counter>();
    ASSERT_EQ(c->updates, 3);
    ASSERT_EQ(c->lates, 3);
  }
}

// Each case changes a chain Root/Mid/Leaf and says whether each object is then active in the
// hierarchy, and whether Leaf's counter updates in the next frame.
struct ActiveCase {
  const char* label;
  void (*change)(GameObject* root, GameObject* mid, GameObject* leaf);
  bool rootActive, midActive, leafActive;
};

class ActiveInHierarchyTest : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(ActiveInHierarchyTest, FollowsEveryChangeOfTheObjectAndItsAncestors) {
  Engine engine;
  GameObject* root = engine.CreateObject("Root");
  GameObject* mid = engine.CreateObject("Mid", root);
  GameObject* leaf = engine.CreateObject("Leaf", mid);
  auto* counter = leaf->AddComponent<Counter>();
  engine.Frame();
  GetParam().change(root, mid, leaf);
  EXPECT_EQ(root->ActiveInHierarchy(), GetParam().rootActive);
  EXPECT_EQ(mid->ActiveInHierarchy(), GetParam().midActive);
  EXPECT_EQ(leaf->ActiveInHierarchy(), GetParam().leafActive);
  EXPECT_EQ(counter->IsActiveAndEnabled(), GetParam().leafActive);
  int before = counter->updates;
  engine.Frame();
  EXPECT_EQ(counter->updates - before, GetParam().leafActive ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveInHierarchyTest,
    ::testing::Values(
        ActiveCase{"Unchanged", [](GameObject*, GameObject*, GameObject*) {}, true, true, true},
        ActiveCase{"RootHidden",
                   [](GameObject* r, GameObject*, GameObject*) { r->SetActive(false); }, false,
                   false, false},
        ActiveCase{"MidHidden",
                   [](GameObject*, GameObject* m, GameObject*) { m->SetActive(false); }, true,
                   false, false},
        ActiveCase{"MidHiddenThenShown",
                   [](GameObject*, GameObject* m, GameObject*) {
                     m->SetActive(false);
                     m->SetActive(true);
                   },
                   true, true, true},
        ActiveCase{"LeafHiddenUnderHiddenMidThenMidShown",
                   [](GameObject*, GameObject* m, GameObject* l) {
                     m->SetActive(false);
                     l->SetActive(false);
                     m->SetActive(true);
                   },
                   true, true, false},
        ActiveCase{"LeafMovedOutOfHiddenMid",
                   [](GameObject* r, GameObject* m, GameObject* l) {
                     m->SetActive(false);
                     l->SetParent(r);
                   },
                   true, false, true},
        ActiveCase{"LeafMovedUnderHiddenRootAsRoot",
                   [](GameObject* r, GameObject*, GameObject* l) {
                     r->SetActive(false);
                     l->SetParent(nullptr);
                   },
                   false, false, true},
        ActiveCase{"MidMovedUnderHiddenObject",
                   [](GameObject* r, GameObject* m, GameObject*) {
                     GameObject* hidden = Engine::Current()->CreateObject("Hidden", r);
                     hidden->SetActive(false);
                     m->SetParent(hidden);
                   },
                   true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EngineTest, AnObjectShownDuringUpdateRunsItsLateUpdateThatFrame) {
  GameObject* shower = engine->CreateObject("Shower");
  auto* rs = shower->AddComponent<Recorder>("shower");
  GameObject* shown = engine->CreateObject("Shown");
  shown->AddComponent<Recorder>("shown");
  engine->Frame();
  shown->SetActive(false);
  Take();
  rs->onUpdate = [&](Recorder&) { shown->SetActive(true); };
  engine->Frame();
  EXPECT_THAT(Take(), ::testing::ElementsAre("shower:Update", "shown:OnEnable", "shower:LateUpdate",
                                             "shown:LateUpdate"));
}

TEST_F(EngineTest, AComponentRemovedAtTheEndOfAFrameIsGoneFromTheNextOne) {
  GameObject* o = engine->CreateObject("O");
  auto* first = o->AddComponent<Recorder>("first");
  o->AddComponent<Recorder>("second");
  engine->Frame();
  Destroy(first);
  engine->Frame();
  Take();
  engine->Frame();
  EXPECT_THAT(Take(), ::testing::ElementsAre("second:Update", "second:LateUpdate"));
}

namespace {

// Activates another object from its own OnEnable: an activation inside an activation.
class Activator : public Component {
 public:
  GameObject* target = nullptr;
  void OnEnable() override {
    if (target) target->SetActive(true);
  }
};

// `count` children with a counter each under a new root.
GameObject* Family(Engine& engine, const char* name, int count) {
  GameObject* root = engine.CreateObject(name);
  for (int i = 0; i < count; ++i) engine.CreateObject("Child", root)->AddComponent<Counter>();
  return root;
}

}  // namespace

TEST(FrameCost, AnActivationStartedFromAnotherOnesHooksReachesEveryObjectOfBoth) {
  Engine engine;
  GameObject* first = Family(engine, "First", 50);
  auto* activator = first->AddComponent<Activator>();
  GameObject* second = Family(engine, "Second", 50);
  engine.Frame();
  first->SetActive(false);
  second->SetActive(false);
  activator->target = second;
  engine.Frame();

  first->SetActive(true);  // its Activator shows Second while First's objects are being walked
  EXPECT_TRUE(second->ActiveInHierarchy());
  engine.Frame();
  for (GameObject* root : {first, second}) {
    for (std::size_t i = 0; i < root->ChildCount(); ++i) {
      auto* counter = root->Child(i)->GetComponent<Counter>();
      ASSERT_TRUE(counter->IsActiveAndEnabled()) << root->Name() << " " << i;
      ASSERT_EQ(counter->updates, 2) << root->Name() << " " << i;
    }
  }
}

namespace {

class Plain : public Component {};

class LateOnly : public Component {
 public:
  int lates = 0;
  void LateUpdate() override { ++lates; }
};

// Has its hooks from its base class.
class DerivedCounter : public Counter {};

}  // namespace

TEST(FrameCost, AFrameCallsOnlyTheComponentsThatHaveAHook) {
  Engine engine;
  GameObject* root = engine.CreateObject("Root");
  for (int i = 0; i < 1000; ++i) engine.CreateObject("Item", root)->AddComponent<Plain>();
  auto* counter = engine.CreateObject("C", root)->AddComponent<Counter>();
  auto* derived = engine.CreateObject("D", root)->AddComponent<DerivedCounter>();
  auto* late = engine.CreateObject("L", root)->AddComponent<LateOnly>();
  engine.RunFrames(3);

  std::uint64_t before = engine.HookCalls();
  engine.Frame();
  // Two hooks each for the counters, one for the late-only component.
  EXPECT_EQ(engine.HookCalls() - before, 5u);
  EXPECT_EQ(counter->updates, 4);
  EXPECT_EQ(derived->updates, 4);
  EXPECT_EQ(derived->lates, 4);
  EXPECT_EQ(late->lates, 4);

  // A component added later, and one re-enabled, run from their first frame as before.
  auto* added = engine.CreateObject("Added", root)->AddComponent<Counter>();
  counter->SetEnabled(false);
  engine.Frame();
  counter->SetEnabled(true);
  engine.Frame();
  EXPECT_EQ(added->updates, 2);
  EXPECT_EQ(counter->updates, 5);
  before = engine.HookCalls();
  engine.Frame();
  EXPECT_EQ(engine.HookCalls() - before, 7u);

  // A hidden subtree costs nothing, even when the trees change; shown again, it runs.
  GameObject* hidden = engine.CreateObject("Hidden", root);
  hidden->SetActive(false);
  for (int i = 0; i < 5000; ++i) engine.CreateObject("Item", hidden)->AddComponent<Plain>();
  auto* underHidden = engine.CreateObject("C", hidden)->AddComponent<Counter>();
  engine.Frame();
  const std::uint64_t steps = GameObject::TreeSteps();
  engine.CreateObject("Another", root);
  engine.Frame();
  EXPECT_LT(GameObject::TreeSteps() - steps, 5000u);
  hidden->SetActive(true);
  engine.RunFrames(2);
  EXPECT_EQ(underHidden->updates, 2);
}
