/*
 * Drives pads through the engine's input and frame loop and reads back what reached them. PadAt
 * builds hittable rectangles and Click feeds a press and a release before running one frame. The
 * tests then compare click, text and blur counts, which shows which pad was hit and which one held
 * the focus.
 */
#include <gmock/gmock.h>

#include "TestSupport.h"
#include "platform/core/PointerEvents.h"

using namespace Platform;
using namespace CoreTest;

namespace {

// A hittable rectangle that counts clicks and takes text while focused.
class Pad : public Component, public RaycastTarget, public PointerHandler, public TextInputHandler {
 public:
  int clicks = 0, blurs = 0;
  std::string typed;
  bool IsRaycastTarget() const override { return true; }
  void OnPointerClick(const PointerEvent&) override { ++clicks; }
  void OnTextInput(const char* utf8) override { typed += utf8; }
  void OnBackspace() override {}
  void OnBlur() override { ++blurs; }
};

GameObject* PadAt(Engine& e, const char* name, float x, float y, GameObject* parent = nullptr) {
  GameObject* o = e.CreateObject(name, parent);
  // With both anchors and the pivot at {0, 0}, the position is the pad's own corner: a pad at x 50
  // spans x 50 to 150.
  o->MutableRect().anchorMin = o->MutableRect().anchorMax = o->MutableRect().pivot = {0, 0};
  o->MutableRect().anchoredPosition = {x, y};
  o->MutableRect().sizeDelta = {100, 100};
  o->AddComponent<Pad>();
  return o;
}

void Click(Engine& e, Vec2 p) {
  // Both events go in before the frame, so one frame has to handle a whole click.
  e.Input().PointerDown(p);
  e.Input().PointerUp(p);
  e.Frame();
}

}  // namespace

TEST_F(EngineTest, PersistentObjectsCanBeHitAndLaterSiblingsWin) {
  engine->LoadScene("beta", LoadSceneMode::Replace);
  engine->Frame();
  GameObject* below = PadAt(*engine, "Below", 0, 0);
  GameObject* above = PadAt(*engine, "Above", 50, 0);
  GameObject* kept = PadAt(*engine, "Kept", 300, 300);
  engine->MarkPersistent(kept);
  Click(*engine, {75, 50});  // where both overlap
  // x 10 lies in Below (0 to 100) but left of Above, which starts at 50.
  Click(*engine, {10, 50});
  Click(*engine, {350, 350});
  EXPECT_EQ(below->GetComponent<Pad>()->clicks, 1);
  EXPECT_EQ(above->GetComponent<Pad>()->clicks, 1);
  EXPECT_EQ(kept->GetComponent<Pad>()->clicks, 1);
  EXPECT_TRUE(engine->Input().GetPointerDown());  // the press of this frame
  engine->Frame();
  EXPECT_FALSE(engine->Input().GetPointerDown());
}

TEST_F(EngineTest, AHiddenFieldLosesTheFocusAndItsTyping) {
  GameObject* window = engine->CreateObject("Window");
  window->MutableRect().anchorMin = {0, 0};
  window->MutableRect().anchorMax = {1, 1};
  window->MutableRect().sizeDelta = {0, 0};
  GameObject* field = PadAt(*engine, "Field", 0, 0, window);
  Pad* pad = field->GetComponent<Pad>();
  Click(*engine, {50, 50});
  engine->Input().Text("a");
  engine->Frame();
  // Hiding the parent, not the field, comes before "b" is sent, so that text has no focused pad
  // left to reach.
  window->SetActive(false);
  engine->Input().Text("b");
  engine->Frame();
  EXPECT_EQ(pad->typed, "a");
  EXPECT_EQ(pad->blurs, 1);
}
