// The shipped theme (screens/theme.json) and prefabs (screens/prefabs) drawn: every style applies
// to its widget type, every prefab places, and the button looks (pressed darker, not interactable
// faded) reach the pixels.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RenderTestSupport.h"
#include "platform/ui/Button.h"

namespace {

using namespace RenderTest;
namespace fs = std::filesystem;

// Gives each test a fresh engine and a private copy of the theme and prefabs. Load() writes its
// scene file into that copy, so the source tree is only read.
class ThemeLookTest : public testing::Test {
 protected:
  void SetUp() override {
    // A directory of its own, so that runs from several checkouts at once never share it.
    std::string pattern = (fs::temp_directory_path() / "corvel-theme-look-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own buffer
    // and why dir is set only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot create " << pattern;
    dir = pattern;
    fs::copy_file(fs::path(CORVEL_SOURCE_DIR) / "screens/theme.json", dir / "theme.json");
    // With default options this copies the files directly in prefabs and does not descend into
    // subdirectories.
    fs::copy(fs::path(CORVEL_SOURCE_DIR) / "screens/prefabs", dir / "prefabs");
    RegisterWidgets(engine.Registry());
    engine.SetScreensDirectory(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes the text as scene "s", replacing any earlier one, and runs a frame before reading the
  // operation's error. An empty result means the scene loaded.
  std::string Load(const std::string& text) {
    std::ofstream(dir / "s.json") << text;
    auto op = engine.LoadScene("s", Platform::LoadSceneMode::Replace);
    engine.Frame();
    return op->Error();
  }

  fs::path dir;
  Platform::Engine engine;
  Platform::HeadlessRenderer renderer;
};

TEST_F(ThemeLookTest, EveryStyleOfTheShippedThemeAppliesToItsWidgetType) {
  std::ifstream in(dir / "theme.json");
  auto theme = nlohmann::json::parse(in);
  nlohmann::json children = nlohmann::json::array();
  for (auto it = theme["styles"].begin(); it != theme["styles"].end(); ++it) {
    // Each style becomes a child with one component of the type the style itself names: a
    // primaryButton style of type Image yields {"type": "Image", "style": "primaryButton"}. One
    // screen thus tries them all.
    children.push_back(
        {{"name", it.key()}, {"components", {{{"type", (*it)["type"]}, {"style", it.key()}}}}});
  }
  // Keeps the test from passing on a theme with few or no styles, where an empty error would prove
  // little.
  ASSERT_GT(children.size(), 20u);
  nlohmann::json screen = {{"objects", {{{"name", "Root"}, {"children", children}}}}};
  EXPECT_EQ(Load(screen.dump()), "");
}

TEST_F(ThemeLookTest, EveryShippedPrefabPlacesWithTheShippedTheme) {
  nlohmann::json children = nlohmann::json::array();
  for (const auto& file : fs::directory_iterator(dir / "prefabs")) {
    // A prefab is referred to by its file name without the extension. Directory order is
    // unspecified, which does not matter among siblings.
    children.push_back({{"prefab", file.path().stem().string()}});
  }
  ASSERT_GE(children.size(), 6u);
  nlohmann::json screen = {{"objects", {{{"name", "Root"}, {"children", children}}}}};
  EXPECT_EQ(Load(screen.dump()), "");
}

TEST_F(ThemeLookTest, TheLooksScreenLoads) {
  std::ifstream in(fs::path(CORVEL_SOURCE_DIR) / "screens/looks.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Load(text), "");
}

TEST_F(ThemeLookTest, APrimaryButtonDarkensWhilePressedAndFadesWhenNotInteractable) {
  ASSERT_EQ(Load(R"({"objects": [
    {"name": "Back", "rect": {"stretch": true}, "components": [{"type": "Image", "style": "background"}]},
    {"name": "Ok", "rect": {"size": [300, 100]}, "components": [
      {"type": "Image", "style": "primaryButton"}, {"type": "Button", "style": "button"}]}]})"),
            "");
  const Rgb accent{0x26, 0x6b, 0xc8};
  const Rgb paper{0xf4, 0xf1, 0xea};
  const Platform::Vec2 centre{375, 667};
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(centre.x, centre.y), accent));

  // The press is followed by a frame before drawing, so the button has handled it. Expected is 85
  // % of each accent channel, rounded down: 38, 107, 200 become 32, 90, 170.
  engine.Input().PointerDown(centre);
  engine.Frame();
  renderer.Render(engine);
  EXPECT_TRUE(Near(renderer.AtCanvas(centre.x, centre.y),
                   Rgb{accent.r * 85 / 100, accent.g * 85 / 100, accent.b * 85 / 100}));
  // Released first, so that the pressed tint cannot mix into the faded colour checked next.
  engine.Input().PointerUp(centre);
  engine.Frame();

  engine.FindObject("s/Ok")->GetComponent<Platform::Button>()->SetInteractable(false);
  renderer.Render(engine);
  // 40 % button over 60 % background: red is (38 * 40 + 244 * 60) / 100 = 161, and green and blue
  // come to 187 and 220. No frame runs after SetInteractable, so the fade must show at the very
  // next render.
  auto mix = [](int a, int b) { return (a * 40 + b * 60) / 100; };
  EXPECT_TRUE(Near(renderer.AtCanvas(centre.x, centre.y),
                   Rgb{mix(accent.r, paper.r), mix(accent.g, paper.g), mix(accent.b, paper.b)}));
}

}  // namespace
