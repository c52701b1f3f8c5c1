// In a long list inside a masking viewport, the drawer looks only at the items near the viewport,
// and draws exactly what looking at every item draws.
#include <gtest/gtest.h>

#include <string>

#include "RenderTestSupport.h"
#include "platform/render/SceneDrawer.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectMask.h"

namespace {

using namespace RenderTest;
using Platform::GameObject;

struct ListCase {
  const char* label;
  bool grid;       // a grid filling rows, scrolled down; else a row of items, scrolled sideways
  float scrolled;  // how far the content is scrolled, in canvas units
};

class ListCullingTest : public DrawingTest, public testing::WithParamInterface<ListCase> {
 protected:
  // A viewport with `count` items in its content; every ninth is hidden, every eleventh grown.
  GameObject* Build(int count) {
    GameObject* viewport = Make("Viewport", 40, 200, 660, 800);
    viewport->AddComponent<Platform::RectMask>();
    const bool grid = GetParam().grid;
    GameObject* content = Make("Content", grid ? 0 : -GetParam().scrolled,
                               grid ? -GetParam().scrolled : 0, grid ? 660 : 40000,
                               grid ? 40000 : 800, viewport);
    if (grid) {
      auto* layout = content->AddComponent<Platform::GridLayoutGroup>();
      layout->SetCellSize({150, 210});
      layout->SetSpacing({14, 18});
    } else {
      content->AddComponent<Platform::HorizontalLayoutGroup>()->SetSpacing(12);
    }
    for (int i = 0; i < count; ++i) {
      GameObject* item = Make("Item", 0, 0, float(120 + (i % 4) * 30), 300, content);
      auto* card = item->AddComponent<Platform::Image>();
      card->SetColor({0.2f + float(i % 5) * 0.15f, 0.4f, 0.7f, 1});
      card->SetCornerRadius(12);
      card->SetBorderWidth(3);
      card->SetBorderColor({0.9f, 0.8f, 0.2f, 1});
      card->SetGlowWidth(10);
      card->SetGlowColor({1, 0.9f, 0.3f, 0.7f});
      // Reaches out of its item by less than the item's size, farther than any glow.
      GameObject* badge = Make("Badge", 90, -200, 60, 30, item);
      badge->AddComponent<Platform::Label>()->SetText(std::to_string(i));
      if (i % 9 == 4) item->SetActive(false);
      if (i % 11 == 7) item->MutableRect().localScale = {1.3f, 1.3f};
    }
    engine.Frame();
    return content;
  }
  // Draws until a frame sends nothing (copies and baked pictures settle in a few frames).
  void Settle() {
    for (int i = 0; i < 10; ++i) {
      renderer.Render(engine);
      if (!renderer.Drawer().LastFrame().repainted) return;
    }
    FAIL() << "the list is still being drawn again";
  }

  Platform::HeadlessRenderer renderer;
};

TEST_P(ListCullingTest, LooksOnlyNearTheViewportAndDrawsWhatLookingAtEveryItemDraws) {
  GameObject* content = Build(1500);
  Settle();
  const int walked = renderer.Drawer().LastFrame().objectsWalked;
  ASSERT_GT(renderer.Drawer().LastFrame().drawCalls, 20);

  // A child's rectangle touched since the layout placed it: the drawer cannot trust the layout
  // and looks at every item. It must write exactly the same frame (so it sends nothing).
  content->Child(0)->MutableRect();
  renderer.Render(engine);
  EXPECT_FALSE(renderer.Drawer().LastFrame().repainted) << "the two walks drew different frames";
  EXPECT_GT(renderer.Drawer().LastFrame().objectsWalked, 1500);
  EXPECT_LT(walked, 300);
}

TEST_P(ListCullingTest, AStillFrameLooksAtAsManyObjectsForAShortListAsForALongOne) {
  Build(400);
  Settle();
  const int shortList = renderer.Drawer().LastFrame().objectsWalked;
  Platform::Destroy(engine.FindObject("blank/Viewport"));
  engine.Frame();
  Build(3000);
  Settle();
  EXPECT_EQ(renderer.Drawer().LastFrame().objectsWalked, shortList);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListCullingTest,
    testing::Values(ListCase{"GridAtTheTop", true, 0}, ListCase{"GridScrolledToARowEdge", true, 2280},
                    ListCase{"GridScrolledMidRow", true, 5123.5f},
                    // A row 160 below the view, farther than any glow: only its badges show.
                    ListCase{"GridWithBadgesReachingIntoTheView", true, 30 * 228 - 960},
                    ListCase{"RowScrolled", false, 3517}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
