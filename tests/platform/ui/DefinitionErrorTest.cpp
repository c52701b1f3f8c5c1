/*
 * Writes small screen definitions to a temporary directory, loads them through the engine and
 * checks the error text that the load operation reports. LoadError wraps a component list in a
 * fixed object tree, so the cases differ only in their components and can rely on the paths Root/X
 * and Child. The fixture points the engine at its own directory before a test runs and deletes it
 * afterwards.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Bad widget fields fail the load with the file, the object path and the field named.
class DefinitionErrorTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A directory of its own, so that runs from several checkouts at once never share it.
    std::string pattern = (fs::temp_directory_path() / "corvel-ui-defs-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // string holds the real path only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot create " << pattern;
    dir = pattern;
    engine->SetScreensDirectory(dir.string());
  }
  void TearDown() override {
    fs::remove_all(dir);
    UiFixture::TearDown();
  }
  // The error of loading a screen whose one object has these components.
  std::string LoadError(const std::string& components) {
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before the load below reads it.
    std::ofstream(dir / "bad.json")
        << R"({"objects": [{"name": "Root", "children": [{"name": "X", "components": )"
        << components << R"(, "children": [{"name": "Child"}]}]}]})";
    // The scene is named without its extension; the messages show it as bad.json.
    auto op = engine->LoadScene("bad", Platform::LoadSceneMode::Replace);
    // The load finishes while frames run, so the operation is read only after stepping the engine.
    engine->RunFrames(2);
    EXPECT_TRUE(op->IsDone());
    return op->Error();
  }
  fs::path dir;
};

TEST_F(DefinitionErrorTest, MessagesNameFileObjectAndField) {
  struct Case {
    const char* components;
    std::vector<const char*> expected;
  };
  // Child exists but has no components, so an alpha track finds its target and fails only for want
  // of something to fade. In the key order case 0.2 follows 0.5, and the message names the later
  // key, index 1.
  const Case cases[] = {
      {R"([{"type": "Image", "fillMethod": "radial"}])",
       {"bad.json", "Root/X", "Image.fillMethod", "\"horizontal\", \"vertical\""}},
      {R"([{"type": "Image", "fillAmount": "full"}])", {"Root/X", "Image.fillAmount", "a number"}},
      {R"([{"type": "Image", "sprite": "missing.png"}])",
       {"Root/X", "Image.sprite", "cannot load the picture", "missing.png"}},
      {R"([{"type": "Text", "alignment": "centre"}])",
       {"Root/X", "Text.alignment", "middleCenter"}},
      {R"([{"type": "GridLayoutGroup", "padding": [1, 2]}])",
       {"Root/X", "GridLayoutGroup.padding"}},
      {R"([{"type": "InputField", "textComponent": {"ref": "Root/X"}}])",
       {"Root/X", "InputField.textComponent", "no component of the field's type"}},
      {R"([{"type": "Animator", "states": {"Open": {"tracks": [{"target": "Nope", "property": "active", "keys": [[0, true]]}]}}}])",
       {"Root/X", "Animator.states", "states.Open.tracks[0].target", "no object 'Nope'"}},
      {R"([{"type": "Animator", "states": {"Open": {"tracks": [{"target": "Child", "property": "alpha", "keys": [[0, 1]]}]}}}])",
       {"Animator.states", "needs an AlphaGroup or a graphic on 'Child'"}},
      {R"([{"type": "Animator", "states": {"Open": {"tracks": [{"target": "Child", "property": "scale", "keys": [[0.5, 1], [0.2, 2]]}]}}}])",
       {"Animator.states", "keys[1]", "ascending time"}},
      {R"([{"type": "Animator", "states": {"Open": {"tracks": [{"property": "spin", "keys": [[0, 1]]}]}}}])",
       {"Animator.states", "tracks[0].property"}},
      {R"([{"type": "Animator", "defaultState": "Closed", "states": {"Open": {}}}])",
       {"Animator.states", "defaultState: no state named 'Closed'"}},
      {R"([{"type": "ScrollRect", "content": {"ref": "Root/Nowhere"}}])",
       {"Root/X", "ScrollRect.content", "no object at path 'Root/Nowhere'"}},
  };
  for (const auto& c : cases) {
    std::string error = LoadError(c.components);
    for (const char* part : c.expected) {
      // Each part is searched for on its own, so the wording between the parts may change without
      // breaking a case.
      EXPECT_NE(error.find(part), std::string::npos) << c.components << "\n got: " << error;
    }
  }
}

// Guards against a loader that rejects too much: it uses the same kinds of field as the failing
// cases with valid values, including a default state that exists and a track aimed at Child.
TEST_F(DefinitionErrorTest, AGoodDefinitionLoads) {
  EXPECT_EQ(
      LoadError(
          R"([{"type": "Image", "fillMethod": "vertical", "fillOrigin": "bottom", "fillAmount": 0.5},
                          {"type": "Animator", "defaultState": "Open", "states": {"Open": {"tracks": [{"target": "Child", "property": "position", "keys": [[0, [1, 2]]]}]}}}])"),
      "");
}

}  // namespace
