/*
 * Sends pointer presses and releases through the engine's input and checks which buttons report a
 * click. The fixture connects a counting handler to six buttons of the buttons scene, and the
 * tests compare the counts by name. A click needs press and release on the same button, which must
 * be reachable at that point and still active and interactable at release. A frame runs after each
 * pointer event so that it is handled before the next one.
 */
#include <map>
#include <stdexcept>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Platform::Vec2;

class ButtonTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("buttons");
    for (const char* name : {"A", "B", "Disabled", "Hidden", "Under", "Viewport/Wide"}) {
      auto* b = Get<Platform::Button>(std::string("Canvas/") + name);
      // The name is captured as a pointer, which stays valid because it points to a string
      // literal.
      b->onClick.Connect([this, name] { ++clicks[name]; });
    }
  }
  std::map<std::string, int> clicks;
};

struct PressCase {
  const char* what;
  Vec2 down;
  Vec2 up;
  std::map<std::string, int> expected;
};

TEST_F(ButtonTest, ClicksFollowPressAndReleaseThroughTheInputPath) {
  const PressCase cases[] = {
      {"tap on A (its caption lets the pointer through)", {200, 150}, {200, 150}, {{"A", 1}}},
      {"press on A, release on B", {200, 150}, {500, 150}, {}},
      {"press on B, release on A", {500, 150}, {200, 150}, {}},
      {"not interactable", {200, 350}, {200, 350}, {}},
      {"inactive object is not hit", {500, 350}, {500, 350}, {}},
      {"uncovered half of Under", {150, 550}, {150, 550}, {{"Under", 1}}},
      {"later sibling on top takes the tap", {250, 550}, {250, 550}, {}},
      {"inside the viewport", {150, 750}, {150, 750}, {{"Viewport/Wide", 1}}},
      {"clipped part outside the viewport", {350, 750}, {350, 750}, {}},
      {"outside everything", {700, 1300}, {700, 1300}, {}},
  };
  for (const auto& c : cases) {
    // A handler that never runs adds no entry, so an empty expected map means that no button at
    // all was clicked.
    clicks.clear();
    engine->Input().PointerDown(c.down);
    engine->Frame();
    engine->Input().PointerUp(c.up);
    engine->Frame();
    EXPECT_EQ(clicks, c.expected) << c.what;
  }
}

TEST_F(ButtonTest, AThrowingClickHandlerIsLoggedAndTheAppGoesOn) {
  auto* a = Get<Platform::Button>("Canvas/A");
  a->onClick.Connect([] { throw std::runtime_error("handler failed"); });
  Tap({200, 150});
  Tap({200, 150});
  Tap({500, 150});
  // The counting handler was connected first and still counts both taps on A; the throw does not
  // keep the later tap from reaching B.
  EXPECT_EQ(clicks, (std::map<std::string, int>{{"A", 2}, {"B", 1}}));
  int logged = 0;
  for (const auto& e : logs) {
    logged += e.kind == Platform::LogKind::Exception &&
              e.message == "onClick of buttons/Canvas/A threw: handler failed";
  }
  EXPECT_EQ(logged, 2);
}

TEST_F(ButtonTest, InteractableFlagIsReadAtRelease) {
  auto* a = Get<Platform::Button>("Canvas/A");
  engine->Input().PointerDown({200, 150});
  engine->Frame();
  // The press was accepted while the button was interactable, so only a check at release can stop
  // this click.
  a->SetInteractable(false);
  engine->Input().PointerUp({200, 150});
  engine->Frame();
  EXPECT_EQ(clicks["A"], 0);

  a->SetInteractable(true);
  Tap({200, 150});
  EXPECT_EQ(clicks["A"], 1);
}

TEST_F(ButtonTest, DeactivatedDuringPressDoesNotFire) {
  engine->Input().PointerDown({200, 150});
  engine->Frame();
  Obj("Canvas/A")->SetActive(false);
  engine->Input().PointerUp({200, 150});
  engine->Frame();
  EXPECT_EQ(clicks["A"], 0);
}

TEST_F(ButtonTest, TintsTheTargetGraphicWithoutChangingItsColour) {
  auto* image = Get<Platform::Image>("Canvas/Disabled");
  auto* b = Get<Platform::Button>("Canvas/Disabled");
  EXPECT_EQ(b->TargetGraphic(), image);
  // The disabled tint shows only in the effective colour; the image's own colour keeps its alpha
  // of 1, so enabling the button restores the look exactly.
  EXPECT_LT(image->EffectiveColor().a, 1.0f);
  EXPECT_EQ(image->Color().a, 1.0f);
  b->SetInteractable(true);
  EXPECT_EQ(image->EffectiveColor(), image->Color());
}

}  // namespace
