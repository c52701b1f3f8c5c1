// Bindings of the widgets' signals, driven through the real input path: a button's click and a
// scroll view's position change run the calls written in the definition.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Platform::Vec2;

class WidgetBindingTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("bindings");
  }
};

TEST_F(WidgetBindingTest, ATapRunsTheButtonsCallsAndOnlyWhenItIsInteractable) {
  auto* button = Get<Platform::Button>("Canvas/Close");
  button->SetInteractable(false);
  Tap(Center("Canvas/Close"));
  EXPECT_TRUE(Obj("Canvas/Panel")->ActiveSelf());
  EXPECT_EQ(Get<Platform::Label>("Canvas/Status")->Text(), "open");

  button->SetInteractable(true);
  Tap(Center("Canvas/Close"));
  EXPECT_FALSE(Obj("Canvas/Panel")->ActiveSelf());
  EXPECT_EQ(Get<Platform::Label>("Canvas/Status")->Text(), "closed");
}

TEST_F(WidgetBindingTest, ADragPassesTheNewPositionToTheBoundMethod) {
  auto* mirror = Get<Platform::ScrollRect>("Canvas/Mirror");
  engine->Input().PointerDown({500, 450});
  engine->Frame();
  for (Vec2 p : {Vec2{495, 450}, Vec2{375, 450}}) {
    engine->Input().PointerMove(p);
    engine->Frame();
  }
  engine->Input().PointerUp({375, 450});
  engine->Frame();
  float dragged = Get<Platform::ScrollRect>("Canvas/Scroll")->HorizontalNormalizedPosition();
  EXPECT_GT(dragged, 0.0f);
  EXPECT_FLOAT_EQ(mirror->HorizontalNormalizedPosition(), dragged);

  // A position set in code is reported, and passed on, too.
  Get<Platform::ScrollRect>("Canvas/Scroll")->SetNormalizedPosition({1, 0});
  EXPECT_FLOAT_EQ(mirror->HorizontalNormalizedPosition(), 1.0f);
}

}  // namespace
