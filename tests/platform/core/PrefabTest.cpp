// Prefab placements: copies of screens/prefabs/<Name>.json with changes, their references, and
// the errors of a bad placement.
#include "tests/platform/core/DefinitionFixture.h"

namespace {

using CoreTest::Swatch;

// A button-like prefab: its root points at its own Label by a path relative to itself.
constexpr const char* kButton = R"({
  "name": "Button", "rect": {"size": [280, 88]},
  "components": [{"type": "Swatch", "text": "button", "peer": {"ref": "Label"}, "other": {"ref": "."}}],
  "children": [{"name": "Label", "components": [{"type": "Swatch", "text": "OK", "size": 32}]}]
})";

// Writes the Button prefab before each test, so the screens and further prefabs of a test can
// place it by name.
class PrefabTest : public CoreTest::DefinitionFixture {
 protected:
  void SetUp() override {
    DefinitionFixture::SetUp();
    Write("prefabs/Button.json", kButton);
  }
};

TEST_F(PrefabTest, APlacementCopiesThePrefabWithItsChanges) {
  // Keys of "set" are object paths from the prefab's root, with "." for the root itself, and each
  // change names a component and a field. The first placement uses every kind of change; the
  // second has no name and is inactive.
  MustLoad(R"({"objects": [{"name": "Root", "children": [
    {"prefab": "Button", "name": "Guest", "rect": {"position": [10, 20], "size": [300, 90]},
     "set": {"Label": {"Swatch.text": "ゲストではじめる"}, ".": {"Swatch.size": 5}},
     "children": [{"name": "Extra", "components": [{"type": "Swatch", "peer": {"ref": "Root/Guest/Label"}}]}]},
    {"prefab": "Button", "active": false, "rect": {"position": [1, 2]}}
  ]}]})");
  Platform::GameObject* guest = Obj("Root/Guest");
  ASSERT_NE(guest, nullptr);
  EXPECT_EQ(guest->Rect().anchoredPosition, (Platform::Vec2{10, 20}));
  EXPECT_EQ(guest->Rect().sizeDelta, (Platform::Vec2{300, 90}));
  // The size comes from the "." entry, while the text, which no change mentions, stays as the
  // prefab wrote it.
  EXPECT_EQ(Get<Swatch>("Root/Guest")->size, 5);
  EXPECT_EQ(Get<Swatch>("Root/Guest")->text, "button");
  EXPECT_EQ(Get<Swatch>("Root/Guest/Label")->text, "ゲストではじめる");
  // Changing one field of a component leaves its others alone, so the 32 of the prefab survives
  // the new text.
  EXPECT_EQ(Get<Swatch>("Root/Guest/Label")->size, 32);
  // Children of the placement come after the prefab's own.
  ASSERT_EQ(guest->ChildCount(), 2u);
  EXPECT_EQ(guest->Child(1)->Name(), "Extra");
  // The placing file reaches into the copy.
  EXPECT_EQ(Get<Swatch>("Root/Guest/Extra")->peer.Get(), Obj("Root/Guest/Label"));
  // Without a name the copy keeps the prefab root's; the placement's active flag wins.
  Platform::GameObject* plain = Obj("Root/Button");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->ActiveSelf());
  // Members of the rect not written keep the prefab's values.
  EXPECT_EQ(plain->Rect().anchoredPosition, (Platform::Vec2{1, 2}));
  EXPECT_EQ(plain->Rect().sizeDelta, (Platform::Vec2{280, 88}));
}

TEST_F(PrefabTest, ARenamedObjectKeepsThePrefabsOwnReferencesToIt) {
  // The prefab refers to "Label" while this placement renames that object to "Caption". References
  // written in the prefab follow its own names; those in the placing file, such as Reader's, use
  // the new one.
  MustLoad(R"({"objects": [
    {"prefab": "Button", "name": "A", "set": {"Label": {"name": "Caption", "Swatch.text": "renamed"}}},
    {"name": "Reader", "components": [{"type": "Swatch", "peer": {"ref": "A/Caption"}}]}
  ]})");
  Platform::GameObject* caption = Obj("A/Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetComponent<Swatch>()->text, "renamed");
  EXPECT_EQ(Get<Swatch>("A")->peer.Get(), caption);
  EXPECT_EQ(Get<Swatch>("Reader")->peer.Get(), caption);
}

TEST_F(PrefabTest, ReferencesInsideAPrefabStayInsideEachCopy) {
  MustLoad(R"({"objects": [
    {"prefab": "Button", "name": "A"},
    {"prefab": "Button", "name": "B"}
  ]})");
  // Both copies come from the same text, so a lookup that was not confined to its copy would send
  // B's reference to A/Label.
  for (const char* name : {"A", "B"}) {
    auto* root = Get<Swatch>(name);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->peer.Get(), Obj(std::string(name) + "/Label")) << name;
    // What "." yields depends on the type of the field: here it is the Swatch component on the
    // root, while a field for objects gets the root object.
    EXPECT_EQ(root->other.Get(), root) << name;
  }
}

TEST_F(PrefabTest, PrefabsPlacePrefabsAndAVariantChangesItsBase) {
  // A variant: its root is itself a placement. A panel places two variants.
  Write("prefabs/Danger.json", R"({"prefab": "Button", "name": "Danger",
    "set": {"Label": {"Swatch.text": "削除", "Swatch.color": "#ff0000"}}})");
  // The panel's own reference "No" finds a child by the name its placement gave it, not by the
  // name "Danger" inside the variant.
  Write("prefabs/Panel.json",
        R"({"name": "Panel", "components": [{"type": "Swatch", "peer": {"ref": "No"}}],
    "children": [{"prefab": "Danger", "name": "No"}, {"prefab": "Danger", "name": "Really",
      "set": {"Label": {"Swatch.size": 1}}}]})");
  // Changes apply from the innermost file outwards. The text of Really/Label is "OK" in Button,
  // "削除" after Danger and "本当に" after this screen, and the path in "set" reaches through the
  // nested placement.
  MustLoad(
      R"({"objects": [{"prefab": "Panel", "set": {"Really/Label": {"Swatch.text": "本当に"}}}]})");
  EXPECT_EQ(Get<Swatch>("Panel")->peer.Get(), Obj("Panel/No"));
  EXPECT_EQ(Get<Swatch>("Panel/No/Label")->text, "削除");
  // A colour written with six digits is fully opaque.
  EXPECT_EQ(Get<Swatch>("Panel/No/Label")->color, (Platform::Color{1, 0, 0, 1}));
  EXPECT_EQ(Get<Swatch>("Panel/Really/Label")->text, "本当に");
  // The panel's change of the size and the screen's change of the text meet on the same component,
  // and neither undoes the other.
  EXPECT_EQ(Get<Swatch>("Panel/Really/Label")->size, 1);
  // Button's own reference still resolves inside its copy, although it was placed by Danger, which
  // was placed by Panel.
  EXPECT_EQ(Get<Swatch>("Panel/Really")->peer.Get(), Obj("Panel/Really/Label"));
}

TEST_F(PrefabTest, TemplatesPlacePrefabsAndInstantiateWithoutTheFiles) {
  MustLoad(R"({"objects": [], "templates": {"Item": {"prefab": "Button", "name": "Item",
    "set": {"Label": {"Swatch.peer": {"ref": "."}}}}}})");
  // The prefab must have been expanded when the screen loaded; if Instantiate went back to the
  // disk, it would fail from here on.
  std::filesystem::remove(dir / "prefabs/Button.json");
  // The node starts as null because finding it needs the definition that this reference holds; the
  // next line fills it in.
  Platform::TemplateRef item{engine->FindScene("s")->Definition(), nullptr, "Item"};
  item.node = item.definition->FindTemplate("Item");
  Platform::GameObject* copy = engine->Instantiate(item);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Item");
  // The template's own reference "." is its root, the copy.
  EXPECT_EQ(copy->FindPath("Label")->GetComponent<Swatch>()->peer.Get(), copy);
  // The prefab's reference goes the other way, from root to Label, so both sets of references have
  // to be bound to the same new copy.
  EXPECT_EQ(copy->GetComponent<Swatch>()->peer.Get(), copy->FindPath("Label"));
}

TEST_F(PrefabTest, BadPlacementsFailTheLoadNamingWhereAndWhat) {
  // The two prefabs place each other, so expanding either one would never end. The error spells
  // out the chain up to the first repeated name.
  Write("prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Loop2"}]})");
  Write("prefabs/Loop2.json", R"({"name": "Loop2", "children": [{"prefab": "Loop"}]})");
  // Well-formed JSON with a value of the wrong type, so the fault is found only when the field is
  // set, and it belongs to the prefab's file.
  Write("prefabs/Broken.json", R"({"name": "Broken", "children": [{"name": "In",
    "components": [{"type": "Swatch", "size": "big"}]}]})");
  // The placing screen does have an object called "Root", but a prefab can see only its own
  // objects, so this reference must fail all the same.
  Write("prefabs/BadRef.json",
        R"({"name": "BadRef", "components": [{"type": "Swatch", "peer": {"ref": "Root"}}]})");
  // One faulty placement and the pieces of text its error has to contain.
  struct Case {
    const char* placement;
    std::vector<std::string> expected;
  };
  // A mistake in the placement is reported against screens/s.json, one inside the prefab against
  // the prefab's file together with who placed it. Paths use the placement's name where there is
  // one, as in Root/Go, and otherwise the prefab root's, as in Root/Button.
  const Case cases[] = {
      {R"({"prefab": "Buton", "name": "Go"})",
       {"screens/s.json: Root/Go: field 'prefab'", "no prefab 'Buton'",
        "screens/prefabs/Buton.json cannot be read"}},
      {R"({"prefab": "../s"})", {"field 'prefab'", "is not a prefab name"}},
      {R"({"prefab": "Button", "set": {"Labl": {"Swatch.text": "x"}}})",
       {"screens/s.json: Root/Button: field 'set.Labl'", "no object 'Labl' in prefab 'Button'"}},
      {R"({"prefab": "Button", "set": {"Label": {"Swatch.txt": "x"}}})",
       {"screens/s.json: Root/Button/Label: field 'Swatch.txt'", "no such field"}},
      {R"({"prefab": "Button", "set": {"Label": {"Tag.size": 1}}})",
       {"Root/Button/Label: field 'Tag.size'", "the object has no Tag component"}},
      {R"({"prefab": "Button", "set": {"Label": {"Swatch.size": "big"}}})",
       {"Root/Button/Label: field 'Swatch.size'", "expected an integer"}},
      {R"({"prefab": "Button", "set": {"Label": {"text": "x"}}})",
       {"Root/Button/Label: field 'text'", "unknown change"}},
      {R"({"prefab": "Button", "colour": "red"})",
       {"Root/Button: field 'colour'", "unknown member of a prefab placement"}},
      {R"({"prefab": "Loop"})", {"field 'prefab'", "prefab cycle: Loop -> Loop2 -> Loop"}},
      {R"({"prefab": "Broken", "name": "B"})",
       {"screens/prefabs/Broken.json: Root/B/In: field 'Swatch.size'", "expected an integer",
        "in prefab 'Broken' placed as Root/B by screens/s.json"}},
      {R"({"prefab": "BadRef"})",
       {"screens/prefabs/BadRef.json: Root/BadRef: field 'Swatch.peer'", "no object at path 'Root'",
        "placed as Root/BadRef"}},
  };
  // Each placement is loaded in a screen of its own, as a child of Root, so that one error cannot
  // hide another and the expected paths begin with "Root/".
  for (const auto& c : cases) {
    ExpectError(
        std::string(R"({"objects": [{"name": "Root", "children": [)") + c.placement + "]}]}",
        c.expected);
  }
}

}  // namespace
