// Theme styles and colours applied by the loader, and the errors of a bad use of them.
#include <filesystem>

#include "tests/platform/core/DefinitionFixture.h"

namespace {

using CoreTest::Swatch;
using Platform::Color;

// Some styles are wrong on purpose: typo, pointing and badColour fail only when a component uses
// them, which is why scenes using title or plain still load with this theme.
constexpr const char* kTheme = R"({
  "colors": {"navy": "#1f3a5f", "paper": [0.5, 0.25, 1]},
  "styles": {
    "title": {"type": "Swatch", "color": "navy", "text": "from the style", "size": 40},
    "plain": {"type": "Swatch", "comment": "no fields but this comment"},
    "label": {"type": "Tag", "size": 7},
    "typo": {"type": "Swatch", "colour": "navy"},
    "pointing": {"type": "Swatch", "peer": {"ref": "Root"}},
    "badColour": {"type": "Swatch", "color": "nacy"}
  }
})";

class ThemeTest : public CoreTest::DefinitionFixture {
 protected:
  // Each test starts with kTheme on disk; a test that needs another theme, or none, overwrites or
  // removes the file before it loads.
  void SetUp() override {
    DefinitionFixture::SetUp();
    Write("theme.json", kTheme);
  }
};

// The expected value of "#1f3a5f": each byte over 255, so 0x1f (31) gives about 0.122, with alpha
// 1 because the text holds three channels only.
const Color kNavy{0x1f / 255.0f, 0x3a / 255.0f, 0x5f / 255.0f, 1};

TEST_F(ThemeTest, AStyleSuppliesValuesAndFieldsBesideItWin) {
  MustLoad(R"({"objects": [{"name": "Root", "components": [
    {"type": "Swatch", "style": "title", "text": "own text"}
  ], "children": [
    {"name": "Named", "components": [{"type": "Swatch", "color": "paper"}]},
    {"name": "Empty", "components": [{"type": "Swatch", "style": "plain"}]}
  ]}]})");
  auto* s = Get<Swatch>("Root");
  // Colour and size come from the style alone, while text is set in both places and the
  // component's own value wins.
  EXPECT_EQ(s->color, kNavy);
  EXPECT_EQ(s->size, 40);
  EXPECT_EQ(s->text, "own text");
  // An array of three numbers leaves alpha at 1.
  EXPECT_EQ(Get<Swatch>("Root/Named")->color, (Color{0.5f, 0.25f, 1, 1}));
  // The plain style sets nothing, so size keeps its default, and its "comment" member is not
  // reported as an unknown field.
  EXPECT_EQ(Get<Swatch>("Root/Empty")->size, 0);
}

TEST_F(ThemeTest, TemplatesKeepTheThemeTheirSceneWasLoadedWith) {
  MustLoad(R"({"objects": [{"name": "Root"}],
    "templates": {"Item": {"name": "Item", "components": [{"type": "Swatch", "style": "title"}]}}})");
  // Later edits of the theme on disk do not reach a scene that is already loaded.
  std::filesystem::remove(dir / "theme.json");
  // The reference is filled by hand: the node is looked up in the definition of the loaded scene,
  // so the definition has to be set first. With the file gone, "title" can only resolve through
  // what was kept at load time.
  Platform::TemplateRef item;
  item.definition = engine->FindScene("s")->Definition();
  item.node = item.definition->FindTemplate("Item");
  item.name = "Item";
  Platform::GameObject* copy = engine->Instantiate(item);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<Swatch>()->color, kNavy);
}

TEST_F(ThemeTest, BadUsesFailTheLoadNamingWhereAndWhat) {
  struct Case {
    const char* what;
    const char* component;
    std::vector<std::string> expected;
  };
  // Each case pairs a component with pieces of the error text. The first expects the known styles
  // in sorted order without label, which belongs to Tag. A fault inside a style is located in
  // theme.json, and the typo case also expects the place that used it.
  const Case cases[] = {
      {"unknown style",
       R"({"type": "Swatch", "style": "titel"})",
       {"screens/s.json: Root/X: field 'Swatch.style'", "no style 'titel'",
        "Swatch styles: badColour, plain, pointing, title, typo"}},
      {"a style of another type",
       R"({"type": "Swatch", "style": "label"})",
       {"Root/X: field 'Swatch.style'", "style 'label' is for Tag, not Swatch"}},
      {"not a name", R"({"type": "Swatch", "style": 3})", {"field 'Swatch.style'"}},
      {"an unknown field in the style",
       R"({"type": "Swatch", "style": "typo"})",
       {"screens/theme.json: styles.typo: field 'Swatch.colour': the component has no such field",
        "used by screens/s.json: Root/X"}},
      {"a reference in the style",
       R"({"type": "Swatch", "style": "pointing"})",
       {"styles.pointing: field 'Swatch.peer'", "a style holds values only"}},
      {"an unknown colour in the style",
       R"({"type": "Swatch", "style": "badColour"})",
       {"styles.badColour: field 'Swatch.color'", "unknown colour 'nacy'", "navy, paper"}},
      {"an unknown colour beside it",
       R"({"type": "Swatch", "color": "teal"})",
       {"Root/X: field 'Swatch.color'", "unknown colour 'teal'"}},
  };
  // The component is placed on object X below Root, hence the Root/X path in the expected texts.
  for (const auto& c : cases) {
    ExpectError(std::string(R"({"objects": [{"name": "Root", "children": [{"name": "X",
      "components": [)") +
                    c.component + "]}]}]}",
                c.expected);
  }
}

TEST_F(ThemeTest, WithoutAThemeStylesAndColourNamesSayWhatIsMissing) {
  std::filesystem::remove(dir / "theme.json");
  // A style needs a theme, so the error names the absent file; a colour name without a theme is
  // reported as not being a colour.
  ExpectError(
      R"({"objects": [{"name": "R", "components": [{"type": "Swatch", "style": "title"}]}]})",
      {"R: field 'Swatch.style'", "there is no theme", "screens/theme.json"});
  ExpectError(
      R"({"objects": [{"name": "R", "components": [{"type": "Swatch", "color": "navy"}]}]})",
      {"R: field 'Swatch.color'", "'navy' is not a colour"});
}

TEST_F(ThemeTest, ABadThemeFailsEveryLoadNamingTheThemeFile) {
  struct Case {
    const char* theme;
    const char* expected;
  };
  // In order: a hex colour one digit short, a style without a type, a misspelled top-level member,
  // and JSON that breaks off.
  const Case cases[] = {
      {R"({"colors": {"navy": "#1f3a5"}})", "screens/theme.json: colors.navy: expected a colour"},
      {R"({"styles": {"title": {"fontSize": 3}}})", "screens/theme.json: styles.title: a style is"},
      {R"({"style": {}})", "screens/theme.json: unknown top-level member 'style'"},
      {R"({"colors": )", "screens/theme.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    Write("theme.json", c.theme);
    // The scene has no objects, so the error can only come from reading the theme, not from a use
    // of it.
    ExpectError(R"({"objects": []})", {c.expected});
  }
}

}  // namespace
