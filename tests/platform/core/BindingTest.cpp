// Event bindings: signals declared as fields, written as lists of method calls, checked when the
// scene loads and run in order when the signal fires.
#include "tests/platform/core/DefinitionFixture.h"

namespace {

using CoreTest::Emitter;
using CoreTest::Target;
using Strings = std::vector<std::string>;

// An own fixture type gives these tests the suite name BindingTest, which SetUp() joins with the
// test name to form the temporary screens directory, so each test here writes its s.json into a
// folder of its own.
class BindingTest : public CoreTest::DefinitionFixture {};

// Sink carries a Swatch only so that Pick has something to receive: the same {"ref": ...} form
// yields the object for Take, but the object's Swatch for Pick, because the method's parameter
// type decides what the reference becomes.
TEST_F(BindingTest, CallsRunInOrderWithTheirArgumentsBeforeHandlersConnectedInCode) {
  MustLoad(R"({"objects": [
    {"name": "Sink", "components": [{"type": "Target"}, {"type": "Swatch", "text": "swatch"}]},
    {"name": "Source", "components": [{"type": "Emitter", "onFire": [
      {"target": {"ref": "Sink"}, "component": "Target", "method": "Hit"},
      {"target": {"ref": "Sink"}, "component": "Target", "method": "Say", "arg": "こんにちは"},
      {"target": {"ref": "Sink"}, "component": "Target", "method": "Take", "arg": {"ref": "Source"}},
      {"target": {"ref": "Sink"}, "component": "Target", "method": "Pick", "arg": {"ref": "Sink"}},
      {"target": {"ref": "Sink"}, "component": "Target", "method": "Count", "arg": 3},
      {"target": {"ref": "Sink"}, "component": "Target", "method": "Take", "arg": null}
    ]}]}
  ]})");
  auto* sink = Get<Target>("Sink");
  auto* source = Get<Emitter>("Source");
  // Connected after the load has already wired the written calls, and expected to run after all of
  // them.
  source->onFire.Connect([sink] { sink->calls.push_back("code"); });
  source->onFire.Invoke();
  // "Pick swatch" is the text of Sink's Swatch, which shows that the component arrived and not
  // null; "Take null" comes from the written null.
  EXPECT_EQ(sink->calls, (Strings{"Hit", "Say こんにちは", "Take Source", "Pick swatch", "Count 3",
                                  "Take null", "code"}));
}

// None of the calls names a target, so each goes to the Target on Source itself, the object that
// holds the Emitter.
TEST_F(BindingTest, ACallWithoutArgumentTakesTheSignalsValueWhenTheMethodWantsIt) {
  MustLoad(R"({"objects": [
    {"name": "Source", "components": [{"type": "Target"}, {"type": "Emitter", "onMove": [
      {"component": "Target", "method": "Move"},
      {"component": "Target", "method": "Move", "arg": [7, 8]},
      {"component": "Target", "method": "Hit"}
    ]}]}
  ]})");
  // The first Move has no "arg" and gets the signal's 3,4; the second keeps its written 7,8; Hit
  // has no parameter, so the value is dropped.
  Get<Emitter>("Source")->onMove.Invoke({3, 4});
  EXPECT_EQ(Get<Target>("Source")->calls, (Strings{"Move 3,4", "Move 7,8", "Hit"}));
}

// "GameObject" in the place of a component type addresses the object itself, which is why Panel
// needs no components.
TEST_F(BindingTest, AnObjectCanBeShownOrHiddenWithoutAComponent) {
  MustLoad(R"({"objects": [
    {"name": "Panel"},
    {"name": "Close", "components": [{"type": "Emitter", "onFire": [
      {"target": {"ref": "Panel"}, "component": "GameObject", "method": "SetActive", "arg": false}
    ]}]}
  ]})");
  Get<Emitter>("Close")->onFire.Invoke();
  EXPECT_FALSE(Obj("Panel")->ActiveSelf());
}

TEST_F(BindingTest, ADeadTargetIsSkippedAndADeadArgumentArrivesAsNull) {
  MustLoad(R"({"objects": [
    {"name": "Gone", "components": [{"type": "Target"}]},
    {"name": "Sink", "components": [{"type": "Target"}]},
    {"name": "Prop"},
    {"name": "Source", "components": [{"type": "Emitter", "onFire": [
      {"target": {"ref": "Gone"}, "component": "Target", "method": "Hit"},
      {"target": {"ref": "Sink"}, "component": "Target", "method": "Take", "arg": {"ref": "Prop"}}
    ]}]}
  ]})");
  // Fetched before Destroy() and read only before the next Frame(), since the object is removed by
  // the end of that frame.
  auto* gone = Get<Target>("Gone");
  Platform::Destroy(Obj("Gone"));
  Platform::Destroy(Obj("Prop"));
  // A target being destroyed is skipped at once, while an argument being destroyed still arrives
  // until the frame removes it: hence "Take Prop" now and "Take null" after Frame().
  Get<Emitter>("Source")->onFire.Invoke();  // same frame: both are on their way out
  EXPECT_TRUE(gone->calls.empty());
  engine->Frame();
  Get<Emitter>("Source")->onFire.Invoke();
  EXPECT_EQ(Get<Target>("Sink")->calls, (Strings{"Take Prop", "Take null"}));
}

TEST_F(BindingTest, APrefabsBindingsAreReplacedNotAddedToByAPlacement) {
  Write("prefabs/Fire.json", R"({"name": "Fire", "components": [{"type": "Target"},
    {"type": "Emitter", "onFire": [{"component": "Target", "method": "Say", "arg": "prefab"}]}]})");
  // The key "." in "set" means the placed prefab's root. Kept is the control: it shows that
  // changing one placement leaves the prefab's own list intact for another.
  MustLoad(R"({"objects": [
    {"prefab": "Fire", "name": "Kept"},
    {"prefab": "Fire", "name": "Changed", "set": {".": {"Emitter.onFire": [
      {"component": "Target", "method": "Say", "arg": "placement"}]}}}
  ]})");
  Get<Emitter>("Kept")->onFire.Invoke();
  Get<Emitter>("Changed")->onFire.Invoke();
  EXPECT_EQ(Get<Target>("Kept")->calls, (Strings{"Say prefab"}));
  // Exactly one entry: had the placement's list been appended, "Say prefab" would be here too.
  EXPECT_EQ(Get<Target>("Changed")->calls, (Strings{"Say placement"}));
}

TEST_F(BindingTest, BadBindingsFailTheLoadNamingFileObjectFieldAndCall) {
  struct Case {
    // Pasted unchanged as the value of onFire, so it can also be something other than a list.
    const char* calls;
    // Fragments that must all occur somewhere in the error, in no set order.
    std::vector<std::string> expected;
  };
  // The cases lean on the screen built below: Sink has only a Target and Source only an Emitter.
  // So a call without a target finds no Target on Source, and Pick finds no Swatch there. Sink has
  // no Swatch either, yet that case expects the complaint about the method, so the method name
  // must be checked before the component is looked up. The "bindable:" list follows the order in
  // Target::DeclareFields.
  const Case cases[] = {
      {R"([{"target": {"ref": "Sink"}, "component": "Targit", "method": "Hit"}])",
       {"[0]: unknown component type 'Targit'"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Hot"}])",
       {"'Target' has no bindable method 'Hot'", "bindable: Hit, Say, Take, Pick, Count, Move"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Swatch", "method": "Hit"}])",
       {"'Swatch' has no bindable method 'Hit' (it declares none)"}},
      {R"([{"component": "Target", "method": "Hit"}])",
       {"the target (this object) has no Target component"}},
      {R"([{"target": {"ref": "Sunk"}, "component": "Target", "method": "Hit"}])",
       {"no object at path 'Sunk'"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Take", "arg": "Sink"}])",
       {"Target.Take takes an object", "expected {\"ref\": \"Root/Child\"} or null"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Pick", "arg": {"ref": "Source"}}])",
       {"Target.Pick takes a component", "has no component of the field's type"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Say", "arg": 5}])",
       {"Target.Say takes a string", "expected a string, found 5"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Count", "arg": "3"}])",
       {"Target.Count takes a number", "expected an integer"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Say"}])",
       {"Target.Say takes a string: give it an \"arg\""}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Hit", "arg": 1}])",
       {"Target.Hit takes no argument"}},
      {R"([{"target": {"ref": "Sink"}, "component": "GameObject", "method": "SetActive"}])",
       {"GameObject.SetActive takes \"arg\": true or false"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Hit", "args": 1}])",
       {"unknown member 'args'"}},
      {R"({"component": "Target", "method": "Hit"})", {"expected a list of calls"}},
      {R"([{"target": {"ref": "Sink"}, "component": "Target", "method": "Hit"}, {"method": "Hit"}])",
       {"[1]: a call needs \"component\" and \"method\""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.expected;
    // Every case must also name the place of the mistake, whatever the mistake is; the copy is
    // needed because the table is const.
    expected.push_back("screens/s.json: Source: field 'Emitter.onFire'");
    ExpectError(std::string(R"({"objects": [{"name": "Sink", "components": [{"type": "Target"}]},
      {"name": "Source", "components": [{"type": "Emitter", "onFire": )") +
                    c.calls + "}]}]}",
                expected);
  }
}

}  // namespace
