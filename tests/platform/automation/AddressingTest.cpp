// Naming objects by path with indices, by reference fields and by the text they show: the
// locator over real screen definitions, and the driver operations that take its addresses.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/automation/Driver.h"
#include "platform/automation/ObjectLocator.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiComponents.h"

using namespace Platform;
using nlohmann::json;

namespace {

// A component with every kind of reference field, as screens declare them.
class Holder : public Component {
 public:
  // The names given here are the ones a ref uses after the dot. The integer speed is declared too,
  // so that the tests can show that a declared field which refers to no object is refused.
  static void DeclareFields(FieldList<Holder>& f) {
    f.Add("target", &Holder::target)
        .Add("caption", &Holder::caption)
        .Add("items", &Holder::items)
        .Add("speed", &Holder::speed);
  }
  Weak<GameObject> target;
  Weak<Label> caption;
  std::vector<Weak<GameObject>> items;
  int speed = 0;
};

// Every test starts with the addressing scene loaded. The locator and the driver work on the same
// engine, so an object found by one can be compared with what the other reports.
class AddressingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) +
                               "/tests/platform/automation/screens");
    RegisterUiComponents(engine.Registry());
    // Holder and the interface components are registered before the scene is loaded, because the
    // loader needs the types that a screen definition names.
    engine.Registry().Register<Holder>("Holder");
    Load("addressing");
  }
  void Load(const std::string& scene) {
    // Additive loading keeps the earlier scenes, which the tests on the order of scenes depend on.
    // A frame is run before a test looks anything up.
    engine.LoadScene(scene, LoadSceneMode::Additive);
    engine.Frame();
  }
  // The command goes in as text and the answer is parsed from text, so the tests also cover the
  // driver's JSON handling.
  json Ask(const json& cmd) { return json::parse(driver.Handle(cmd.dump())); }
  GameObject* At(const std::string& path) { return locator.FindPath(path); }

  // The engine comes first because the locator and the driver are built from it. Members are
  // destroyed in reverse order, so it also outlives them.
  Engine engine;
  ObjectLocator locator{engine};
  Driver driver{engine};
};

TEST_F(AddressingTest, PathSegmentsPickAmongChildrenOfOneName) {
  struct Case {
    const char* path;
    const char* text;  // null: nothing there
  };
  // An index counts from zero among children of the same name, and leaving it out means the first:
  // Item and Item[0] both show "one". An index past the end, an empty index and an unknown name
  // all give null.
  const Case cases[] = {
      {"addressing/Canvas/List/Item", "one"},      {"addressing/Canvas/List/Item[0]", "one"},
      {"addressing/Canvas/List/Item[2]", "three"}, {"addressing/Canvas[0]/List[0]/Item[1]", "two"},
      {"addressing/Canvas/List/Item[3]", nullptr}, {"addressing/Canvas/List/Item[]", nullptr},
      {"addressing/Canvas/List/Nope[0]", nullptr}, {"nowhere/Canvas", nullptr},
  };
  for (const Case& c : cases) {
    GameObject* o = At(c.path);
    if (!c.text) {
      EXPECT_EQ(o, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(o, nullptr) << c.path;
    EXPECT_EQ(o->GetComponent<Label>()->Text(), c.text) << c.path;
  }
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "addressing/Canvas/List/Item[2]"}})["text"], "three");
  // A path that leads nowhere is a normal answer with exists set to false, so a script can ask
  // whether an object is there.
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "addressing/Canvas/List/Item[9]"}})["exists"], false);
}

TEST_F(AddressingTest, RefsFollowTheFieldsOfTheFirstLiveComponent) {
  Destroy(At("addressing/Canvas/Doomed"));
  // A frame is run after Destroy so that the refs below are resolved without the destroyed object.
  engine.Frame();
  struct Case {
    const char* ref;
    const char* path;   // the object found, or null
    const char* error;  // what the error says otherwise
  };
  // A type alone gives the object that carries the component, and a field gives the object it
  // refers to; for a Label field that is the label's object. The items list has three elements of
  // which the first is set, so [1] and [2] refer to nothing while [3] is out of range.
  const Case cases[] = {
      {"Holder", "addressing/Canvas/Model", nullptr},
      {"Holder.target", "addressing/Canvas/Note", nullptr},
      {"Holder.caption", "addressing/Canvas/Ok/Caption", nullptr},
      {"Holder.items[0]", "addressing/Canvas/Ok", nullptr},
      {"Image", "addressing/Canvas/Ok", nullptr},
      {"Button.targetGraphic", "addressing/Canvas/Ok", nullptr},
      {"Holder.items[1]", nullptr, "refers to nothing"},
      {"Holder.items[2]", nullptr, "refers to nothing"},
      {"Holder.items[3]", nullptr, "has 3 elements"},
      {"Holder.items", nullptr, "Holder.items[0]"},
      {"Holder.target[0]", nullptr, "not a list"},
      {"Holder.speed", nullptr, "does not refer to an object"},
      {"Holder.nope", nullptr, "reference fields: target, caption, items"},
      {"Nobody.target", nullptr, "no component type 'Nobody'"},
      {"ScrollRect", nullptr, "no live component of type 'ScrollRect'"},
  };
  for (const Case& c : cases) {
    ObjectLocator::Result r = locator.FindRef(c.ref);
    if (c.path) {
      EXPECT_EQ(r.object, At(c.path)) << c.ref << ": " << r.error;
      EXPECT_EQ(r.error, "") << c.ref;
    } else {
      EXPECT_EQ(r.object, nullptr) << c.ref;
      // Each failure has its own message, so a script's author can tell an empty reference from a
      // wrong index, field or type. The message must also repeat the ref that was asked for.
      EXPECT_THAT(r.error, ::testing::HasSubstr(c.error)) << c.ref;
      EXPECT_THAT(r.error, ::testing::HasSubstr(c.ref)) << "the error names the ref";
    }
  }
}

TEST_F(AddressingTest, RefsMoveOnWhenTheFirstComponentDies) {
  Load("overlay");
  // Both scenes now hold a Holder, and the one in the scene loaded first is used. Once its object
  // is destroyed, the same ref resolves through the overlay's Holder.
  EXPECT_EQ(locator.FindRef("Holder.target").object, At("addressing/Canvas/Note"));
  Destroy(At("addressing/Canvas/Model"));
  engine.Frame();
  EXPECT_EQ(locator.FindRef("Holder.target").object, At("overlay/Panel/Ok"));
}

TEST_F(AddressingTest, LabelsFindTheTopmostActiveButtonShowingTheText) {
  struct Case {
    const char* text;
    ObjectLocator::Use use;
    const char* path;  // null: nothing
  };
  using U = ObjectLocator::Use;
  // Act looks for a button to press, while Inspect also finds a plain label such as Note. The text
  // must match in case, and it is compared with markup removed, so "<b>OK</b>" finds no button.
  const Case cases[] = {
      // Ok shows "OK" once its markup is removed; Ok2 is a later sibling, so on top; HiddenOk is
      // later still but inactive.
      {"OK", U::Act, "addressing/Canvas/Ok2"},
      {"<b>OK</b>", U::Act, nullptr},
      {"Note", U::Act, nullptr},
      {"Note", U::Inspect, "addressing/Canvas/Note"},
      {"two", U::Inspect, "addressing/Canvas/List/Item[1]"},
      {"OK", U::Inspect, "addressing/Canvas/Ok2"},
      {"ok", U::Inspect, nullptr},
  };
  for (const Case& c : cases) {
    ObjectLocator::Result r = locator.FindLabel(c.text, c.use);
    EXPECT_EQ(r.object, c.path ? At(c.path) : nullptr) << c.text;
    if (!c.path) {
      EXPECT_THAT(r.error, ::testing::HasSubstr(c.text));
    }
  }
  // A later scene is on top of an earlier one.
  Load("overlay");
  EXPECT_EQ(locator.FindLabel("OK", U::Act).object, At("overlay/Panel/Ok"));
  // Turning off the panel also hides the button inside it, so the search falls back to the topmost
  // match in the earlier scene.
  At("overlay/Panel")->SetActive(false);
  EXPECT_EQ(locator.FindLabel("OK", U::Act).object, At("addressing/Canvas/Ok2"));
}

TEST_F(AddressingTest, OperationsTakeRefsAndLabelsAndSayWhatIsMissing) {
  int okClicks = 0;
  At("addressing/Canvas/Ok")->GetComponent<Button>()->onClick.Connect([&] { ++okClicks; });
  EXPECT_EQ(Ask({{"op", "tap"}, {"ref", "Holder.items[0]"}})["ok"], true);
  EXPECT_EQ(okClicks, 1);
  // The text comes back with its markup, although a search by label compares the text without it.
  EXPECT_EQ(Ask({{"op", "get"}, {"ref", "Holder.caption"}})["text"], "<b>OK</b>");
  EXPECT_EQ(Ask({{"op", "get"}, {"label", "Note"}})["text"], "Note");

  json missing = Ask({{"op", "tap"}, {"label", "Cancel"}});
  EXPECT_EQ(missing["ok"], false);
  EXPECT_THAT(missing["error"].get<std::string>(), ::testing::HasSubstr("'Cancel'"));
  json noRef = Ask({{"op", "get"}, {"ref", "Holder.items[1]"}});
  EXPECT_EQ(noRef["ok"], false);
  EXPECT_THAT(noRef["error"].get<std::string>(), ::testing::HasSubstr("Holder.items[1]"));
  EXPECT_EQ(Ask({{"op", "type"}, {"label", "Cancel"}, {"text", "x"}})["ok"], false);
  // With no address at all, or with a ref that is not a string, the driver answers with a failure
  // and does not throw.
  EXPECT_EQ(Ask({{"op", "get"}})["ok"], false);
  EXPECT_EQ(Ask({{"op", "get"}, {"ref", 3}})["ok"], false);
}

// A confirm option's caption is a sibling of its button, drawn over it: the caption names the
// button, so a tap by the caption's text presses that option, and only it.
TEST_F(AddressingTest, ACaptionBesideAButtonNamesItForATap) {
  Load("options");
  // Each button has its own counter, so a tap that lands on the wrong one shows up.
  int yes = 0, no = 0, close = 0;
  At("options/Window/Yes/Button")->GetComponent<Button>()->onClick.Connect([&] { ++yes; });
  At("options/Window/No/Button")->GetComponent<Button>()->onClick.Connect([&] { ++no; });
  At("options/Window/Close")->GetComponent<Button>()->onClick.Connect([&] { ++close; });
  EXPECT_EQ(Ask({{"op", "tap"}, {"label", "いいえ"}})["ok"], true);
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(locator.FindLabel("はい", ObjectLocator::Use::Act).object,
            At("options/Window/Yes/Button"));
  // Inspecting still finds the caption itself.
  EXPECT_EQ(locator.FindLabel("いいえ", ObjectLocator::Use::Inspect).object,
            At("options/Window/No/Label"));
  // A text beside a button but not over it is no name of that button.
  EXPECT_EQ(Ask({{"op", "tap"}, {"label", "Really?"}})["ok"], false);
  // Neither the tap on the other option nor the refused one reached the close button.
  EXPECT_EQ(close, 0);
}

TEST_F(AddressingTest, UntilWaitsForALabelAndNamesItWhenItNeverComes) {
  GameObject* hidden = At("addressing/Canvas/HiddenOk");
  hidden->GetComponent<Label>()->SetText("Later");
  // The object is shown five frames from now by a pump, which runs as part of the engine's frames.
  // The wait must end in that same frame, so the reported frame equals due.
  const std::uint64_t due = engine.FrameCount() + 5;
  engine.AddPump([&] {
    if (engine.FrameCount() == due) hidden->SetActive(true);
  });
  json shown = Ask({{"op", "until"}, {"label", "Later"}});
  EXPECT_EQ(shown["ok"], true);
  EXPECT_EQ(shown["frame"], due);
  // A label that is nowhere counts as not active, so waiting for it to be inactive succeeds.
  EXPECT_EQ(Ask({{"op", "until"}, {"label", "Never"}, {"active", false}})["ok"], true);
  json never = Ask({{"op", "until"}, {"label", "Never"}, {"max_frames", 3}});
  EXPECT_EQ(never["ok"], false);
  EXPECT_THAT(never["error"].get<std::string>(), ::testing::HasSubstr("no active button"));
}

TEST_F(AddressingTest, GetAndTreeReportTheRectAsDrawn) {
  // A rect is x, y, width and height. The caption fills its button, so both report the same one.
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "addressing/Canvas/Ok"}})["rect"],
            json::array({100, 100, 200, 100}));
  EXPECT_EQ(Ask({{"op", "get"}, {"path", "addressing/Canvas/Ok/Caption"}})["rect"],
            json::array({100, 100, 200, 100}));
  // Scaled by a half around its centre.
  EXPECT_EQ(Ask({{"op", "get"}, {"label", "Note"}})["rect"], json::array({300, 880, 150, 40}));
  json tree = Ask({{"op", "tree"}, {"scene", "addressing"}});
  EXPECT_EQ(tree["scenes"][0]["objects"][0]["rect"], json::array({0, 0, 750, 1334}));
}

TEST_F(AddressingTest, StatsCountTheFramesTheDriverRanSinceTheLastCall) {
  // Each call starts the count afresh, so this one drops whatever was counted before.
  Ask({{"op", "stats"}});
  Ask({{"op", "step"}, {"frames", 10}});
  Ask({{"op", "press"}});
  json s = Ask({{"op", "stats"}});
  EXPECT_EQ(s["ok"], true);
  // Ten frames come from the step and one from the press.
  EXPECT_EQ(s["frames"], 11);
  EXPECT_GE(s["max_ms"].get<double>(), s["p99_ms"].get<double>());
  EXPECT_GE(s["p99_ms"].get<double>(), 0.0);
  EXPECT_EQ(Ask({{"op", "stats"}})["frames"], 0);
}

}  // namespace
