// A screen file is read by simdjson and built from its document, or, when simdjson turns the text
// down, by nlohmann-json and built from its tree. Both must build the same objects and fail with
// the same messages. A number too long for 64 bits in the top "comment" is what sends a file
// down the tree path here.
#include <nlohmann/json.hpp>

#include "platform/core/SceneDefinition.h"
#include "tests/platform/core/DefinitionFixture.h"

namespace {

using CoreTest::Swatch;
using Platform::GameObject;

// Writes down every value its fields are given, in the order they are given.
class Journal : public Platform::Component {
 public:
  std::vector<std::string> log;
  static void DeclareFields(Platform::FieldList<Journal>& f) {
    for (const char* name : {"a", "b", "c", "list"}) {
      f.Fields().push_back(
          {name, [name](Platform::Component& c, const nlohmann::json& j, Platform::LoadContext&) {
             std::string kind = j.type_name();
             if (j.is_number_unsigned()) kind += " unsigned";
             static_cast<Journal&>(c).log.push_back(std::string(name) + "=" + j.dump() + " (" +
                                                    kind + ")");
           }});
    }
  }
};

std::string PathOf(const GameObject* o) {
  if (!o) return "null";
  std::string path = o->Name();
  for (const GameObject* p = o->Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

std::string Vec(Platform::Vec2 v) {
  return "[" + std::to_string(v.x) + "," + std::to_string(v.y) + "]";
}

// Everything the builder sets on a tree, one line per object.
void Describe(const GameObject* o, std::string& out) {
  const auto& r = o->Rect();
  out += PathOf(o) + (o->ActiveSelf() ? "" : " inactive") + " rect " + Vec(r.anchorMin) +
         Vec(r.anchorMax) + Vec(r.pivot) + Vec(r.anchoredPosition) + Vec(r.sizeDelta) +
         Vec(r.localScale);
  for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
    const Platform::Component* c = o->ComponentAt(i);
    out += std::string(" | ") + (c->Enabled() ? "" : "disabled ");
    if (auto* s = dynamic_cast<const Swatch*>(c)) {
      out += "Swatch color " + std::to_string(s->color.r) + "," + std::to_string(s->color.g) + "," +
             std::to_string(s->color.b) + "," + std::to_string(s->color.a) + " text '" + s->text +
             "' size " + std::to_string(s->size) + " peer " + PathOf(s->peer.Get()) + " other " +
             (s->other.Get() ? PathOf(s->other.Get()->Owner()) : "null");
    } else if (auto* j = dynamic_cast<const Journal*>(c)) {
      out += "Journal";
      for (const std::string& line : j->log) out += " " + line;
    } else {
      out += "other";
    }
  }
  out += "\n";
  for (std::size_t i = 0; i < o->ChildCount(); ++i) Describe(o->Child(i), out);
}

class DefinitionReaderTest : public CoreTest::DefinitionFixture {
 protected:
  void SetUp() override {
    DefinitionFixture::SetUp();
    engine->Registry().Register<Journal>("Journal");
    Write("prefabs/Button.json", R"({"name": "Button", "rect": {"size": [280, 88]},
      "components": [{"type": "Swatch", "text": "button", "peer": {"ref": "Label"}}],
      "children": [{"name": "Label", "components": [{"type": "Swatch", "text": "OK"}]}]})");
  }

  // The same screen, made to be read by nlohmann-json.
  static std::string ForTheTree(const std::string& text) {
    const auto brace = text.find('{');
    return text.substr(0, brace + 1) + R"("comment": 123456789012345678901234567890, )" +
           text.substr(brace + 1);
  }

  // Loads `text` as screens/s.json: the error, or the description of what was built (with the
  // template "T", if the screen has one, placed once below its first root).
  std::string Build(const std::string& text, bool fromDocument) {
    Write("s.json", text);
    const std::string error = Load("s");
    if (!error.empty()) return "error: " + error;
    Platform::Scene* scene = engine->FindScene("s");
    EXPECT_EQ(scene->Definition()->ReadFromDocument(), fromDocument) << text;
    std::string out;
    const auto& roots = scene->Roots();
    if (const nlohmann::json* t = scene->Definition()->FindTemplate("T"); t && !roots.empty()) {
      engine->Instantiate(Platform::TemplateRef{scene->Definition(), t, "T"}, roots[0].get());
    }
    for (const auto& root : roots) Describe(root.get(), out);
    return out;
  }

  // What both readers make of `text`, after checking that they make the same.
  std::string BuildBoth(const std::string& text) {
    const std::string fromDocument = Build(text, true);
    const std::string fromTree = Build(ForTheTree(text), false);
    EXPECT_EQ(fromDocument, fromTree) << text;
    return fromDocument;
  }
};

TEST_F(DefinitionReaderTest, BothReadersBuildTheSameScreens) {
  const std::vector<std::string> screens = {
      // Fields in the order nlohmann-json keeps them (by key), the last of equal keys winning,
      // values of every kind, signed and unsigned integers as nlohmann-json makes them.
      R"({"objects": [{"name": "Root", "components": [{"type": "Journal", "c": 7, "b": -7,
          "a": [1, {"y": 2, "x": -3.5, "x": 4}], "list": [true, null, "t\u00e9\"x\\", 18446744073709551615, {"x": 1, "x": 2}], "a": 2.5e3,
          "comment": "ignored"}]}]})",
      // Object members: duplicates, activity, every rect member, enabled, colours, references
      // written before and after their targets, null, a component reference.
      R"({"objects": [
          {"name": "First", "name": "Root", "active": false, "rect": {"size": [1, 2], "size": [30, 40],
           "anchorMin": [0.25, 0], "anchorMax": [1, 1], "pivot": [0, 1], "position": [-5, 6], "scale": 2},
           "components": [{"type": "Tag", "type": "Swatch", "enabled": false, "color": [0.5, 0.25, 1, 1],
             "text": "ゲスト", "size": 12, "peer": {"ref": "Other/Leaf"}, "other": {"ref": "Root"}}],
           "children": [{"name": "Child", "rect": {"stretch": true, "scale": [1, 3]},
             "components": [{"type": "Swatch", "peer": null, "other": {"ref": "Other/Leaf", "note": 1}}]}]},
          {"name": "Other", "children": [{"name": "Leaf", "components": [{"type": "Swatch", "color": "#336699",
             "peer": {"ref": "Root/Child"}}]}]}]})",
      // Prefab placements with changes, and a template whose references are relative to it.
      R"({"objects": [{"name": "Root", "children": [
          {"prefab": "Button", "name": "Guest", "rect": {"position": [10, 20]},
           "set": {"Label": {"Swatch.text": "ゲストではじめる", "Swatch.size": 5}, ".": {"Swatch.size": 9}},
           "children": [{"name": "Extra", "components": [{"type": "Swatch", "peer": {"ref": "Root/Guest/Label"}}]}]},
          {"prefab": "Button", "active": false}]}],
         "templates": {"T": {"name": "Cell", "components": [{"type": "Swatch", "peer": {"ref": "Inner"}}],
           "children": [{"name": "Inner", "components": [{"type": "Journal", "a": {"k": [1, 2]}}]}]}}})",
      // A component of many members, sorted apart from the few of the usual one.
      R"({"objects": [{"name": "Wide", "components": [{"type": "Journal", "c": 3, "comment": 1,
          "comment": 2, "comment": 3, "comment": 4, "comment": 5, "comment": 6, "comment": 7,
          "comment": 8, "comment": 9, "comment": 10, "comment": 11, "comment": 12, "comment": 13,
          "a": 1, "comment": 14, "comment": 15, "comment": 16, "b": 2, "a": 4}]}]})",
      // Empty lists and an object without a name.
      R"({"objects": [{"components": [], "children": [{}]}], "templates": {}})",
  };
  for (const std::string& text : screens) {
    const std::string built = BuildBoth(text);
    EXPECT_EQ(built.rfind("error", 0), std::string::npos) << built;
  }
  const std::string journal = BuildBoth(screens[0]);
  EXPECT_NE(journal.find("Journal a=2500.0 (number) b=-7 (number) c=7 (number unsigned) "
                         "list=[true,null,\"té\\\"x\\\\\",18446744073709551615,{\"x\":2}] (array)"),
            std::string::npos)
      << journal;
  const std::string wide = BuildBoth(screens[3]);
  EXPECT_NE(wide.find("Journal a=4 (number unsigned) b=2 (number unsigned) c=3 (number unsigned)"),
            std::string::npos)
      << wide;
  const std::string placed = BuildBoth(screens[2]);
  EXPECT_NE(placed.find("Root/Cell rect"), std::string::npos) << placed;
  EXPECT_NE(placed.find("peer Root/Cell/Inner"), std::string::npos) << placed;
  EXPECT_NE(placed.find("Journal a={\"k\":[1,2]} (object)"), std::string::npos) << placed;
}

TEST_F(DefinitionReaderTest, BothReadersFailAlike) {
  const std::vector<std::string> screens = {
      R"({"objects": [{"name": "Root", "colour": 1, "bogus": 2}]})",
      R"({"objects": [{"name": 5}]})",
      R"({"objects": [{"name": "Root", "rect": {"size": [1]}}]})",
      R"({"objects": [{"name": "Root", "rect": {"sise": [1, 2], "anchor": 1}}]})",
      R"({"objects": [{"name": "Root", "components": [{"type": "Nothing"}]}]})",
      R"({"objects": [{"name": "Root", "components": [{"size": 1}]}]})",
      R"({"objects": [{"name": "Root", "components": [{"type": "Swatch", "size": "big"}]}]})",
      R"({"objects": [{"name": "Root", "components": [{"type": "Swatch", "size": 1, "zz": 1, "aa": 2}]}]})",
      R"({"objects": [{"name": "Root", "components": [{"type": "Swatch", "peer": {"ref": "Nowhere"}}]}]})",
      R"({"objects": [{"name": "Root", "components": [{"type": "Swatch", "peer": {"ref": 3}}]}]})",
      R"({"objects": [{"name": "Root", "components": [{"type": "Swatch", "other": {"ref": "Root/Plain"}}],
          "children": [{"name": "Plain"}]}]})",
      R"({"objects": [{"name": "Root", "components": [{"type": "Swatch", "style": "none"}]}]})",
      R"({"objects": [{"name": "Root", "children": [{"prefab": "Missing"}]}]})",
      R"({"objects": [{"name": "Root", "children": [{"prefab": "Button", "set": {"Nope": {}}}]}]})",
      R"({"objects": [3]})",
      R"({"objects": {}})",
      R"({"templates": []})",
      R"({"object": []})",
  };
  for (const std::string& text : screens) {
    const std::string built = BuildBoth(text);
    EXPECT_EQ(built.rfind("error: screens/s.json", 0), 0u) << text << "\n" << built;
  }
}

TEST_F(DefinitionReaderTest, TextThatIsNotJsonIsReportedInNlohmannJsonsWords) {
  for (const std::string text : {R"({"objects": [}")", R"({"objects": [] "x")", "", "[1, 2"}) {
    std::string expected;
    try {
      const nlohmann::json parsed = nlohmann::json::parse(text);
      ADD_FAILURE() << "nlohmann-json took " << parsed.dump();
    } catch (const nlohmann::json::parse_error& e) {
      expected = std::string("screens/s.json: not valid JSON: ") + e.what();
    }
    ASSERT_FALSE(expected.empty()) << text;
    Write("s.json", text);
    EXPECT_EQ(Load("s"), expected);
  }
  // A byte-order mark, which simdjson does not take, is read past by nlohmann-json.
  EXPECT_EQ(Build("\xEF\xBB\xBF"
                  R"({"objects": [{"name": "Root"}]})",
                  false)
                .rfind("Root rect", 0),
            0u);
}

}  // namespace
