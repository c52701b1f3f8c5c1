/*
 * Checks that row, column and grid groups put their children at exact places, place them again
 * after a relevant change and otherwise leave them alone. The first fixture loads the "layout"
 * screen, and its tests read rectangles after a frame, because groups place their children in a
 * frame's late phase. The second fixture builds long lists in code and compares the index range a
 * group reports for an area with a plain scan of the children. Such a range is refused once a
 * child is moved or added, until the next frame has placed the children again.
 */
#include <functional>
#include <random>
#include <vector>

#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/UiSystems.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Platform::GameObject;
using Platform::LayoutGroup;
using Platform::Rect;

// The using-declarations make protected members of the base public, because the lambdas in the
// change table are not members and could not reach them through a LayoutGroupTest& otherwise.
class LayoutGroupTest : public UiTest::UiFixture {
 public:
  // For the table of changes below.
  using UiFixture::engine;
  using UiFixture::Get;
  using UiFixture::Obj;

 protected:
  void SetUp() override {
    // The base creates the engine that Load needs, so it has to run first.
    UiFixture::SetUp();
    Load("layout");
  }
};

struct Placement {
  const char* path;
  Rect expected;
};

TEST_F(LayoutGroupTest, GroupsPlaceActiveChildrenInSiblingOrder) {
  // In the row, each x is the previous x plus that child's width plus the spacing: B is at 10 +
  // 100 + 20 = 130 and C at 130 + 150 + 20 = 300. Grid cells step by 220 across and 110 down, so
  // G4, the fifth child, is in column 1 of row 1, at 50 + 220 = 270 and 910 + 110 = 1020.
  const Placement cases[] = {
      // Row: padding 10/5/10/5, spacing 20, middle-left; the inactive child takes no room.
      {"Canvas/Row/A", {10, 25, 100, 50}},
      {"Canvas/Row/B", {130, 5, 150, 90}},
      {"Canvas/Row/C", {300, 40, 50, 20}},  // a centred pivot lands in the same cell
      // Column: padding 20/10/20/0, spacing 10, widths controlled by the group.
      {"Canvas/Column/A", {20, 210, 260, 40}},
      {"Canvas/Column/B", {20, 260, 260, 60}},
      // Grid: 740 wide less padding 10 fits 3 cells of 200 with 20 between; upper-centre.
      {"Canvas/Grid/G0", {50, 910, 200, 100}},
      {"Canvas/Grid/G2", {490, 910, 200, 100}},
      {"Canvas/Grid/G4", {270, 1020, 200, 100}},
      {"Canvas/Grid/G6", {50, 1130, 200, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(Obj(c.path)->WorldRect(), c.expected) << c.path;
}

TEST_F(LayoutGroupTest, ChangesTakeEffectInTheNextLatePhase) {
  Obj("Canvas/Row/Gone")->SetActive(true);
  Obj("Canvas/Grid/G0")->SetActive(false);
  engine->Frame();
  EXPECT_EQ(Obj("Canvas/Row/Gone")->WorldRect(), (Rect{130, 25, 300, 50}));
  // Gone now stands between A and B, so B moves right by its width of 300 plus the spacing of 20,
  // from 130 to 450.
  EXPECT_EQ(Obj("Canvas/Row/B")->WorldRect(), (Rect{450, 5, 150, 90}));
  EXPECT_EQ(Obj("Canvas/Grid/G1")->WorldRect(), (Rect{50, 910, 200, 100}));

  // A child added in code is placed too (at the end).
  auto* added = engine->CreateObject("Added", Obj("Canvas/Grid"));
  // Six active children come before the new one, so it takes the seventh cell: column 0 of row 2,
  // at y 910 + 2 * 110 = 1130.
  engine->Frame();
  EXPECT_EQ(added->WorldRect(), (Rect{50, 1130, 200, 100}));
}

TEST_F(LayoutGroupTest, GridConstraintsFixTheShape) {
  auto* grid = Get<Platform::GridLayoutGroup>("Canvas/Grid");
  int columns = 0, rows = 0;
  // Seven cells at three per row need three rows. Two cells shrink the grid to two columns instead
  // of keeping an empty third, and no cells give zero columns.
  grid->GridShape(7, columns, rows);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rows, 3);
  grid->GridShape(2, columns, rows);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 1);
  grid->GridShape(0, columns, rows);
  EXPECT_EQ(columns, 0);
}

TEST_F(LayoutGroupTest, LayoutDisabledLeavesChildrenWhereTheyAre) {
  // With the group on, G1 would slide into G0's cell at x 50. Staying at 270 shows that nothing
  // was placed.
  Get<Platform::GridLayoutGroup>("Canvas/Grid")->SetEnabled(false);
  Obj("Canvas/Grid/G0")->SetActive(false);
  engine->Frame();
  EXPECT_EQ(Obj("Canvas/Grid/G1")->WorldRect(), (Rect{270, 910, 200, 100}));
}

// A layout places again only when something it depends on changed. Each case changes one such
// thing; in the next frame every group must be up to date: placing again by hand moves nothing.
struct ChangeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::function<void(LayoutGroupTest&)> change;
};

class LayoutRefreshTest : public LayoutGroupTest,
                          public ::testing::WithParamInterface<ChangeCase> {
 protected:
  std::vector<Rect> ChildRects(const char* group) {
    std::vector<Rect> rects;
    for (const auto& child : Obj(group)->Children()) rects.push_back(child->WorldRect());
    return rects;
  }
};

TEST_P(LayoutRefreshTest, EveryGroupIsUpToDateAfterTheNextFrame) {
  // The layout settles first, so that the placing seen below is owed to the change and not to
  // loading.
  engine->RunFrames(2);
  GetParam().change(*this);
  engine->Frame();
  for (const char* group : {"Canvas/Row", "Canvas/Column", "Canvas/Grid"}) {
    SCOPED_TRACE(group);
    // The copy is taken before the placing by hand. If the group missed the change, PlaceChildren
    // moves a child and the two lists differ.
    std::vector<Rect> before = ChildRects(group);
    Obj(group)->GetComponent<LayoutGroup>()->PlaceChildren();
    EXPECT_EQ(ChildRects(group), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LayoutRefreshTest,
    ::testing::Values(
        ChangeCase{"ChildMovedByCode",
                   [](LayoutGroupTest& t) {
                     t.Obj("Canvas/Grid/G3")->MutableRect().anchoredPosition = {5, 5};
                   }},
        ChangeCase{"ChildResized",
                   [](LayoutGroupTest& t) {
                     t.Obj("Canvas/Row/A")->MutableRect().sizeDelta = {220, 50};
                   }},
        ChangeCase{"ChildHidden", [](LayoutGroupTest& t) { t.Obj("Canvas/Grid/G0")->SetActive(false); }},
        ChangeCase{"ChildShown", [](LayoutGroupTest& t) { t.Obj("Canvas/Row/Gone")->SetActive(true); }},
        ChangeCase{"ChildAdded",
                   [](LayoutGroupTest& t) {
                     t.engine->CreateObject("New", t.Obj("Canvas/Column"));
                   }},
        ChangeCase{"ChildDestroyed",
                   [](LayoutGroupTest& t) {
                     // The frame lets the destruction go through inside the change itself, so the
                     // frame in the test body comes on top of it.
                     Platform::Destroy(t.Obj("Canvas/Grid/G1"));
                     t.engine->Frame();
                   }},
        ChangeCase{"GroupNarrowed",
                   [](LayoutGroupTest& t) {
                     // At a width of 500 less padding 10, two cells and their gap (420) fit but
                     // three cells (640) do not, so the column count changes too.
                     t.Obj("Canvas/Grid")->MutableRect().sizeDelta.x = 500;
                   }},
        ChangeCase{"SpacingSet",
                   [](LayoutGroupTest& t) {
                     t.Get<Platform::GridLayoutGroup>("Canvas/Grid")->SetSpacing({4, 40});
                   }},
        ChangeCase{"PaddingSet",
                   [](LayoutGroupTest& t) {
                     t.Get<Platform::VerticalLayoutGroup>("Canvas/Column")->SetPadding({0, 0, 30, 0});
                   }},
        ChangeCase{"ChildMovedWhileTheGroupWasOff",
                   [](LayoutGroupTest& t) {
                     auto* grid = t.Get<Platform::GridLayoutGroup>("Canvas/Grid");
                     grid->SetEnabled(false);
                     t.Obj("Canvas/Grid/G2")->MutableRect().anchoredPosition = {7, 7};
                     // This frame passes while the group is off, so the move goes by without a
                     // placing. Enabling the group must make up for it.
                     t.engine->Frame();
                     grid->SetEnabled(true);
                   }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LayoutGroupTest, AStillFrameMovesNoChild) {
  engine->RunFrames(2);
  for (const char* group : {"Canvas/Row", "Canvas/Column", "Canvas/Grid"}) {
    // Compares the count of writes instead of the rectangles, because writing the same values
    // again would leave the rectangles equal.
    const auto writes = Obj(group)->ChildRectWrites();
    engine->RunFrames(3);
    EXPECT_EQ(Obj(group)->ChildRectWrites(), writes) << group;
  }
}

// ChildrenNear against a look at every child: over random areas, the range holds every placed
// child near the area, and is short when the area is.
class ChildrenNearTest : public UiTest::UiFixture {
 protected:
  // `count` children under a new group; every seventh is hidden, sizes vary for the linear ones.
  template <class Group>
  Group* Build(int count, bool varySizes) {
    root = engine->CreateObject("List");
    auto& r = root->MutableRect();
    // With both anchors at one point, sizeDelta is the list's whole size, and the zero anchors and
    // pivot put it at the canvas's origin, which Near relies on.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.sizeDelta = {700, 700};
    auto* group = root->AddComponent<Group>();
    // A fixed seed gives the same sizes in each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int i = 0; i < count; ++i) {
      GameObject* child = engine->CreateObject("Item", root);
      if (varySizes) child->MutableRect().sizeDelta = {float(20 + random() % 200), float(10 + random() % 90)};
      if (i % 7 == 3) child->SetActive(false);
    }
    engine->Frame();
    return group;
  }
  // Whether a child, as the contract of ChildrenNear grows it, meets `area` (the list stands at
  // the canvas's origin, so its children's rectangles are relative to its top-left).
  static bool Near(const GameObject* child, const Rect& area, float margin, float stretch) {
    Rect c = child->LocalRect();
    const Platform::Vec2 s = child->Rect().localScale;
    const Platform::Vec2 p{c.x + c.w * child->Rect().pivot.x, c.y + c.h * child->Rect().pivot.y};
    // Scales the rectangle about its pivot. For x 0, width 200, pivot 0.5 and scale 2.5, the pivot
    // is at 100, the left edge goes to 100 - 100 * 2.5 = -150 and the width becomes 500.
    c = {p.x - (p.x - c.x) * s.x, p.y - (p.y - c.y) * s.y, c.w * s.x, c.h * s.y};
    const float grow = margin + stretch * std::max(c.w, c.h);
    // The comparisons are strict, so a child that only touches the area's edge is not near.
    return c.x - grow < area.x + area.w && c.x + c.w + grow > area.x && c.y - grow < area.y + area.h &&
           c.y + c.h + grow > area.y;
  }
  void Check(const LayoutGroup& group, std::size_t maxShortRange) {
    std::mt19937 random(11);
    for (int round = 0; round < 1000; ++round) {
      // Areas start between -500 and 3499, so some miss the list entirely, and their width or
      // height may be 0.
      const Rect area{float(random() % 4000) - 500, float(random() % 4000) - 500,
                      float(random() % 300), float(random() % 300)};
      const float margin = float(random() % 40);
      const float stretch = 1.0f + float(random() % 3) * 0.5f;
      std::size_t first = 0, last = 0;
      ASSERT_TRUE(group.ChildrenNear(area, margin, stretch, first, last));
      ASSERT_LE(last, root->ChildCount());
      for (std::size_t i = 0; i < root->ChildCount(); ++i) {
        const GameObject* child = root->Child(i);
        // Only missing children count as errors. The range may include hidden or distant ones, as
        // it is one contiguous run of sibling indices.
        if (!child->ActiveSelf() || !Near(child, area, margin, stretch)) continue;
        ASSERT_TRUE(i >= first && i < last)
            << "child " << i << " is near (" << area.x << ", " << area.y << ") but outside ["
            << first << ", " << last << ")";
      }
      // Without this bound, a group that always named its whole list would pass. The subtraction
      // is unsigned, so a range with first beyond last fails here as well.
      EXPECT_LE(last - first, maxShortRange);
    }
  }

  GameObject* root = nullptr;
};

TEST_F(ChildrenNearTest, AGridFillingRowsNamesEveryChildNearAnArea) {
  auto* grid = Build<Platform::GridLayoutGroup>(600, false);
  for (std::size_t i = 0; i < root->ChildCount(); i += 5) root->Child(i)->MutableRect().localScale = {2.5f, 2.5f};
  // Scaling goes through MutableRect after the children were placed, so another frame comes before
  // the group is asked for ranges.
  engine->Frame();
  Check(*grid, 200);
}

TEST_F(ChildrenNearTest, AGridFillingColumnsNamesEveryChildNearAnArea) {
  auto* grid = Build<Platform::GridLayoutGroup>(600, false);
  grid->SetStartAxis(Platform::LayoutAxis::Vertical);
  engine->Frame();
  Check(*grid, 200);
}

TEST_F(ChildrenNearTest, RowsAndColumnsOfChildrenOfManySizesNameEveryChildNearAnArea) {
  Check(*Build<Platform::VerticalLayoutGroup>(400, true), 120);
  // Build overwrites root, so the first list is destroyed while the pointer still refers to it.
  Platform::Destroy(root);
  engine->Frame();
  Check(*Build<Platform::HorizontalLayoutGroup>(400, true), 120);
}

TEST_F(ChildrenNearTest, NamesNothingWhenTheChildrenMayHaveMovedSincePlaced) {
  auto* grid = Build<Platform::GridLayoutGroup>(50, false);
  std::size_t first, last;
  const Rect area{0, 0, 100, 100};
  ASSERT_TRUE(grid->ChildrenNear(area, 0, 1, first, last));
  // Moved by code, before the next placing.
  root->Child(5)->MutableRect().anchoredPosition = {3000, 3000};
  EXPECT_FALSE(grid->ChildrenNear(area, 0, 1, first, last));
  engine->Frame();
  ASSERT_TRUE(grid->ChildrenNear(area, 0, 1, first, last));
  // A child added, not yet placed.
  engine->CreateObject("Late", root);
  EXPECT_FALSE(grid->ChildrenNear(area, 0, 1, first, last));
  engine->Frame();
  EXPECT_TRUE(grid->ChildrenNear(area, 0, 1, first, last));
}

}  // namespace
