#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/UiSystems.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Platform::Rect;

class LayoutGroupTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("layout");
  }
};

struct Placement {
  const char* path;
  Rect expected;
};

TEST_F(LayoutGroupTest, GroupsPlaceActiveChildrenInSiblingOrder) {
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
  EXPECT_EQ(Obj("Canvas/Row/B")->WorldRect(), (Rect{450, 5, 150, 90}));
  EXPECT_EQ(Obj("Canvas/Grid/G1")->WorldRect(), (Rect{50, 910, 200, 100}));

  // A child added in code is placed too (at the end).
  auto* added = engine->CreateObject("Added", Obj("Canvas/Grid"));
  engine->Frame();
  EXPECT_EQ(added->WorldRect(), (Rect{50, 1130, 200, 100}));
}

TEST_F(LayoutGroupTest, GridConstraintsFixTheShape) {
  auto* grid = Get<Platform::GridLayoutGroup>("Canvas/Grid");
  int columns = 0, rows = 0;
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
  Get<Platform::GridLayoutGroup>("Canvas/Grid")->SetEnabled(false);
  Obj("Canvas/Grid/G0")->SetActive(false);
  engine->Frame();
  EXPECT_EQ(Obj("Canvas/Grid/G1")->WorldRect(), (Rect{270, 910, 200, 100}));
}

}  // namespace
