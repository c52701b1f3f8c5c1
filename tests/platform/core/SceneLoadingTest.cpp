/*
 * Loads, replaces and unloads scenes and checks when each request takes effect and what is left
 * afterwards. A request returns an operation at once, and the work happens in later frames, so the
 * tests run frames before they read the operation's state, the list of loaded scenes or the
 * journal. Failures are reported as text on the operation. Templates of a loaded scene are
 * instantiated through its definition.
 */
#include <gmock/gmock.h>

#include "TestSupport.h"
#include "platform/core/Settings.h"

using namespace Platform;
using namespace CoreTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Stores the number of the frame in which the wait ended, which shows the delay between a finished
// load and the routine that awaited it.
Routine WaitForLoad(std::shared_ptr<SceneOperation> op, std::uint64_t* doneAt, Engine* engine) {
  co_await WaitFor(op);
  *doneAt = engine->FrameCount();
}

}  // namespace

TEST_F(EngineTest, SynchronousLoadTakesEffectOnTheNextFrame) {
  auto op = engine->LoadScene("alpha", LoadSceneMode::Replace);
  EXPECT_FALSE(op->IsDone());
  ASSERT_EQ(engine->Scenes().size(), 1u);
  EXPECT_FALSE(engine->Scenes()[0]->IsLoaded());  // listed, not yet loaded
  EXPECT_TRUE(engine->LoadedSceneNames().empty());
  engine->Frame();
  EXPECT_TRUE(op->IsDone());
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("alpha"));
  // The active child awoke; the hidden one did not.
  auto j = Take();
  // Searches for single entries, since only the presence of one and the absence of the other
  // matter here, not the full order.
  EXPECT_NE(std::find(j.begin(), j.end(), "child:Awake"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "hidden:Awake"), j.end());
  // References resolve to objects of the same tree.
  auto* child = engine->FindObject("alpha/Root/Child")->GetComponent<Recorder>();
  EXPECT_EQ(child->peer.Get(), engine->FindObject("alpha/Root/Hidden"));
}

TEST_F(EngineTest, ReplacingLoadDestroysEveryLoadedSceneButPersistentObjects) {
  engine->LoadScene("alpha", LoadSceneMode::Replace);
  engine->LoadScene("beta", LoadSceneMode::Additive);
  engine->Frame();
  GameObject* keeper = engine->CreateObject("Keeper");
  auto* kept = keeper->AddComponent<Recorder>();
  engine->MarkPersistent(keeper);
  // The replacing load destroys this object, so it is watched through a weak handle.
  Weak<GameObject> root(engine->FindObject("alpha/Root"));
  // Drops the entries of the first two loads, so the journal below covers the replacing load
  // alone.
  Take();

  engine->LoadScene("gamma", LoadSceneMode::Replace);
  engine->Frame();
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("gamma"));
  EXPECT_TRUE(root.IsDestroyed());
  EXPECT_TRUE(Weak<Component>(kept));
  // A persistent object moves to a scene of its own, and its path starts with that scene's name.
  EXPECT_EQ(engine->FindObject("DontDestroyOnLoad/Keeper"), keeper);
  auto j = Take();
  EXPECT_NE(std::find(j.begin(), j.end(), "beta:OnDestroy"), j.end());
  // The old scenes went before the new one woke.
  EXPECT_LT(std::find(j.begin(), j.end(), "root:OnDestroy") - j.begin(),
            std::find(j.begin(), j.end(), "gamma:Awake") - j.begin());
}

TEST_F(EngineTest, AsyncLoadsCompleteInOrderAndCanBeAwaited) {
  engine->LoadScene("alpha", LoadSceneMode::Replace);
  engine->Frame();
  auto* host = engine->FindObject("alpha/Root")->GetComponent<Recorder>();
  auto target = engine->LoadScene("beta", LoadSceneMode::Replace, true);
  auto overlay = engine->LoadScene("gamma", LoadSceneMode::Additive, true);
  // Queued behind the replacing load, which removes alpha first, so this request finds nothing to
  // unload. It must still finish, with an error, and not stay pending.
  auto unload = engine->UnloadScene("alpha");
  std::uint64_t doneAt = 0;
  GameObject* waiterObj = engine->CreateObject("Waiter");
  // The waiter has to outlive the replacing load; left among the replaced objects, its routine
  // would end before it could note the frame.
  engine->MarkPersistent(waiterObj);
  auto* waiter = waiterObj->AddComponent<Recorder>();
  waiter->StartRoutine(WaitForLoad(target, &doneAt, engine.get()));
  std::uint64_t requested = engine->FrameCount();
  engine->Frame();
  EXPECT_FALSE(target->IsDone());  // an asynchronous load takes a frame longer than a plain one
  // Until the load completes, the old scene stays in place and nothing is half replaced.
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("alpha"));
  engine->Frame();
  EXPECT_TRUE(target->IsDone() && overlay->IsDone() && unload->IsDone());
  // The routine resumes in the very frame that completes the load, the second after the request,
  // and not one later.
  EXPECT_EQ(doneAt, requested + 2);
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("beta", "gamma"));
  EXPECT_FALSE(unload->Error().empty());  // alpha had already gone with the replacing load
  (void)host;
}

TEST_F(EngineTest, UnloadRemovesOneSceneByName) {
  engine->LoadScene("alpha", LoadSceneMode::Replace);
  engine->LoadScene("beta", LoadSceneMode::Additive);
  engine->Frame();
  auto op = engine->UnloadScene("alpha");
  engine->RunFrames(2);
  EXPECT_TRUE(op->IsDone());
  // Unlike the unload that follows a replacing load, this one finds its scene, so there is no
  // error.
  EXPECT_TRUE(op->Error().empty());
  EXPECT_THAT(engine->LoadedSceneNames(), ElementsAre("beta"));
}

TEST_F(EngineTest, TemplatesInstantiateFreshTrees) {
  engine->LoadScene("alpha", LoadSceneMode::Replace);
  engine->Frame();
  Scene* scene = engine->FindScene("alpha");
  // The reference carries the definition along with the node found in it, so both come from the
  // same loaded scene.
  TemplateRef ref{scene->Definition(), scene->Definition()->FindTemplate("Item"), "Item"};
  GameObject* parent = engine->FindObject("alpha/Root");
  GameObject* a = engine->Instantiate(ref, parent);
  GameObject* b = engine->Instantiate(ref, parent);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // Each copy's reference leads to its own Inner, so the copies share no objects.
  EXPECT_EQ(a->GetComponent<Recorder>()->peer.Get(), a->FindChild("Inner"));
  EXPECT_EQ(b->GetComponent<Recorder>()->peer.Get(), b->FindChild("Inner"));
  // Root already had two children, Hidden and Child, and each copy adds one.
  EXPECT_EQ(parent->ChildCount(), 4u);
}

TEST_F(EngineTest, BadDefinitionsFailWhenTheSceneLoadsNamingFileObjectAndField) {
  struct Case {
    const char* scene;
    std::vector<const char*> parts;
  };
  // Must be set before the "setting" scene loads below, because a label in it is built from this
  // value.
  Settings::Set("web_host", "https://example.test/");
  // Each case lists what its message must name: the file, the object, and the field or missing
  // target. For a missing file it must also mention the option --screens.
  std::vector<Case> cases = {
      {"badfield", {"screens/badfield.json", "Root/Btn", "Recorder.lable"}},
      {"badref", {"screens/badref.json", "Root", "Recorder.peer", "Root/Nowhere"}},
      {"badtype", {"screens/badtype.json", "Root", "Recorder.count", "integer"}},
      {"missing", {"screens/missing.json", "--screens"}},
  };
  for (const Case& c : cases) {
    // Requesting a bad scene does not fail here; the error appears on the operation after the
    // frame that tries to load it.
    auto op = engine->LoadScene(c.scene, LoadSceneMode::Additive);
    engine->Frame();
    EXPECT_TRUE(op->IsDone()) << c.scene;
    for (const char* part : c.parts) EXPECT_THAT(op->Error(), HasSubstr(part)) << c.scene;
    // A failed scene leaves nothing behind in the list, so each case starts from an empty one.
    EXPECT_TRUE(engine->LoadedSceneNames().empty()) << c.scene;
  }
  // A good scene loads normally after the failures, so they did not block later requests.
  auto ok = engine->LoadScene("setting", LoadSceneMode::Additive);
  engine->Frame();
  EXPECT_TRUE(ok->Error().empty());
  // The label is the value of web_host with the page name added to its end.
  EXPECT_EQ(engine->FindObject("setting/Root")->GetComponent<Recorder>()->label,
            "https://example.test/help.html");
}
