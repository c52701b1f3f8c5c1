/*
 * Drives scroll views with pointer input, one frame per move, and checks the content's place, the
 * normalized position and the reported changes. The first fixture records the x of each report and
 * counts clicks on a button inside the content. Its content is 1500 wide in a viewport of 500,
 * which leaves 1000 units of travel, so a drag of 100 changes the position by 0.1. The second
 * fixture loads a snapping view and checks that a swipe ends with a cell in the centre.
 */
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Platform::Vec2;

class ScrollRectTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("scroll");
    scroll = Get<Platform::ScrollRect>("Canvas/Scroll");
    // Connected after Load, so reports made while the screen loads are not recorded.
    scroll->onValueChanged.Connect([this](Vec2 v) { changes.push_back(v.x); });
    Get<Platform::Button>("Canvas/Scroll/Viewport/Content/C0")->onClick.Connect([this] {
      ++clicks;
    });
  }
  // Press, move through `points` one frame each, release at the last.
  void Drag(Vec2 from, std::vector<Vec2> points) {
    engine->Input().PointerDown(from);
    engine->Frame();
    for (Vec2 p : points) {
      engine->Input().PointerMove(p);
      engine->Frame();
    }
    engine->Input().PointerUp(points.back());
    engine->Frame();
  }
  Platform::ScrollRect* scroll = nullptr;
  std::vector<float> changes;
  int clicks = 0;
};

TEST_F(ScrollRectTest, ContentGrowsWithItsChildrenWithoutAReport) {
  Platform::Rect content = Obj("Canvas/Scroll/Viewport/Content")->WorldRect();
  EXPECT_EQ(content, (Platform::Rect{100, 200, 1500, 300}));
  // Six children of 250 make up the 1500, so C5 starts at 100 + 5 * 250 = 1350.
  EXPECT_EQ(Obj("Canvas/Scroll/Viewport/Content/C5")->WorldRect(),
            (Platform::Rect{1350, 200, 250, 300}));
  EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 0.0f);
  engine->RunFrames(3);
  EXPECT_TRUE(changes.empty());
}

TEST_F(ScrollRectTest, DragMovesTheContentAndReportsTheNormalizedPosition) {
  // The press lands on a button in the content; a drag in between means no click.
  Drag({300, 350}, {{295, 350}, {200, 350}, {50, 350}});
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.25f);
  // The first move, of 5 units, reports nothing. Later positions count from the press at 300, not
  // from 295: (300 - 200) / 1000 = 0.1 and (300 - 50) / 1000 = 0.25.
  EXPECT_EQ(changes, (std::vector<float>{0.1f, 0.25f}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Obj("Canvas/Scroll/Viewport/Content")->WorldRect().x, -150.0f);
  engine->RunFrames(5);  // no inertia by default: it stays
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ScrollRectTest, AThrowingValueChangedHandlerIsLoggedAndScrollingGoesOn) {
  // Connected next to the recording handler, which must still receive both reports.
  scroll->onValueChanged.Connect([](Vec2) { throw std::runtime_error("handler failed"); });
  Drag({300, 350}, {{295, 350}, {200, 350}, {50, 350}});
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.25f);
  EXPECT_EQ(changes, (std::vector<float>{0.1f, 0.25f}));
  int logged = 0;
  for (const auto& e : logs) {
    logged += e.kind == Platform::LogKind::Exception &&
              e.message == "onValueChanged of scroll/Canvas/Scroll threw: handler failed";
  }
  // One entry for each of the two reports: the handler stays connected after it throws.
  EXPECT_EQ(logged, 2);
}

TEST_F(ScrollRectTest, ContentIsClampedAtBothEnds) {
  Drag({300, 350}, {{400, 350}, {600, 350}});  // pulling right at the start: stays at 0
  EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 0.0f);
  EXPECT_EQ(Obj("Canvas/Scroll/Viewport/Content")->WorldRect().x, 100.0f);
  EXPECT_TRUE(changes.empty());
  // A pull of 1500 units is more than the 1000 of travel, so the content stops at 100 - 1000 =
  // -900. The pointer may leave the viewport without ending the drag.
  Drag({590, 350}, {{290, 350}, {-610, 350}, {-910, 350}});
  EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 1.0f);
  EXPECT_EQ(Obj("Canvas/Scroll/Viewport/Content")->WorldRect().x, -900.0f);
  EXPECT_EQ(changes.back(), 1.0f);
}

TEST_F(ScrollRectTest, VerticalDragIsIgnoredWhenOnlyHorizontal) {
  Drag({300, 350}, {{300, 300}, {300, 100}});
  EXPECT_EQ(Obj("Canvas/Scroll/Viewport/Content")->WorldRect().y, 200.0f);
  EXPECT_TRUE(changes.empty());
}

TEST_F(ScrollRectTest, SetNormalizedPositionMovesAndReports) {
  scroll->SetNormalizedPosition({0.5f, 0.0f});
  // No frame is run here: the setter moves the content and reports before it returns. Half of the
  // travel puts the content at 100 - 500 = -400.
  EXPECT_EQ(Obj("Canvas/Scroll/Viewport/Content")->WorldRect().x, -400.0f);
  EXPECT_EQ(changes, (std::vector<float>{0.5f}));
  scroll->SetHorizontalNormalizedPosition(2.0f);
  EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollRectTest, ShrinkingContentIsPulledBackAndReported) {
  scroll->SetNormalizedPosition({0.5f, 0.0f});
  // Drops the report of the setup step, so that only the pull-back is compared below.
  changes.clear();
  for (const char* c : {"C2", "C3", "C4", "C5"}) {
    Obj(std::string("Canvas/Scroll/Viewport/Content/") + c)->SetActive(false);
  }
  engine->Frame();
  // 500 units of content in a 500-unit viewport: back at the start.
  EXPECT_EQ(Obj("Canvas/Scroll/Viewport/Content")->WorldRect(),
            (Platform::Rect{100, 200, 500, 300}));
  EXPECT_EQ(changes, (std::vector<float>{0.0f}));
}

}  // namespace

namespace {

class ScrollSnapTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("scroll_snap");
    engine->Frame();
  }
  // Looked up on each call, so no pointer is kept between steps.
  Platform::ScrollRect* scroll() { return Get<Platform::ScrollRect>("Canvas/Scroll"); }
  // The distance of the cell nearest the viewport's centre from it.
  float OffCentre() {
    // Holds a signed distance, positive when the cell lies right of the centre at x 350. The large
    // start value makes the first cell win.
    float best = 1e9f;
    for (int i = 0; i < 6; ++i) {
      float c = Obj("Canvas/Scroll/Content/C" + std::to_string(i))->WorldRect().Center().x;
      if (std::fabs(c - 350) < std::fabs(best)) best = c - 350;
    }
    return best;
  }
  // `frames` sets the speed: 450 to 280 in 20 frames is 8.5 units a frame, while 500 to 200 in 4
  // is 75. The last move lands on `to`, so the release adds no distance.
  void Swipe(float from, float to, int frames) {
    engine->Input().PointerDown({from, 350});
    engine->Frame();
    for (int i = 1; i <= frames; ++i) {
      engine->Input().PointerMove({from + (to - from) * float(i) / float(frames), 350});
      engine->Frame();
    }
    engine->Input().PointerUp({to, 350});
    engine->Frame();
  }
};

TEST_F(ScrollSnapTest, ASwipeComesToRestWithTheNearestCellCentred) {
  EXPECT_FLOAT_EQ(OffCentre(), 0.0f);  // the first cell starts centred: nothing moves by itself
  struct Case {
    float from, to;
    int frames;
  };
  // A slow drag that stops between two cells, and a quick fling that coasts on first.
  for (Case c : {Case{450, 280, 20}, Case{500, 200, 4}, Case{200, 520, 3}}) {
    Swipe(c.from, c.to, c.frames);
    // Leaves time for coasting and snapping. Each case starts from the cell where the one before
    // came to rest.
    engine->RunFrames(180);
    EXPECT_NEAR(OffCentre(), 0.0f, 0.01f) << c.from << " -> " << c.to;
    const float at = scroll()->HorizontalNormalizedPosition();
    engine->RunFrames(10);
    // An exact comparison, because a view still creeping towards the centre could pass the
    // tolerance above.
    EXPECT_EQ(scroll()->HorizontalNormalizedPosition(), at) << "still moving";
  }
}

}  // namespace
