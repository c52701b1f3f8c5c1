/*
 * A test deriving from DrawingTest starts with the blank scene loaded, adds objects through Make,
 * passes the engine to a renderer it owns and reads pixels back in canvas units. Near reports both
 * colours when it fails, Close gives a plain bool for counting loops, and CountInk tells drawn
 * areas from empty ones.
 */
#pragma once
// Shared pieces of the drawing tests: an engine on the test screens, objects placed by canvas
// rectangle, and pixel checks with a tolerance (renderers differ by a few levels).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiComponents.h"

namespace RenderTest {

inline void RegisterWidgets(Platform::ComponentRegistry& registry) {
  Platform::RegisterUiComponents(registry);
}

// Anchors and pivot share one corner, so the position is an offset from the parent's corner and
// sizeDelta is the whole size. The scale is left as it was.
inline void Place(Platform::GameObject* o, float x, float y, float w, float h) {
  auto& r = o->MutableRect();
  r.anchorMin = r.anchorMax = {0, 0};
  r.pivot = {0, 0};
  r.anchoredPosition = {x, y};
  r.sizeDelta = {w, h};
}

struct Rgb {
  int r, g, b;
};

// The tolerance is inclusive and per channel: 128 with tolerance 3 accepts 125 to 131. Alpha is
// not compared.
inline bool Close(const Platform::HeadlessRenderer::Pixel& p, Rgb want, int tolerance) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance;
}

inline testing::AssertionResult Near(const Platform::HeadlessRenderer::Pixel& p, Rgb want,
                                     int tolerance = 3) {
  if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
      std::abs(p.b - want.b) <= tolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "pixel (" << int(p.r) << "," << int(p.g) << "," << int(p.b) << ") is not near ("
         << want.r << "," << want.g << "," << want.b << ")";
}

// Pixels in a canvas rectangle that differ from `background` by more than the tolerance.
inline int CountInk(const Platform::HeadlessRenderer& r, float x, float y, float w, float h,
                    Rgb background, int tolerance = 24) {
  int ink = 0;
  // Samples sit at unit centres and the far edge is excluded: x 10 with w 3 reads 10.5, 11.5 and
  // 12.5.
  for (int yy = int(y); yy < int(y + h); ++yy) {
    for (int xx = int(x); xx < int(x + w); ++xx) {
      auto p = r.AtCanvas(float(xx) + 0.5f, float(yy) + 0.5f);
      if (std::abs(p.r - background.r) > tolerance || std::abs(p.g - background.g) > tolerance ||
          std::abs(p.b - background.b) > tolerance) {
        ++ink;
      }
    }
  }
  return ink;
}

class DrawingTest : public testing::Test {
 protected:
  DrawingTest() {
    engine.SetScreensDirectory(CORVEL_SOURCE_DIR "/tests/platform/render/screens");
    engine.LoadScene("blank", Platform::LoadSceneMode::Replace);
    // The load has to take effect before a test creates its objects.
    engine.Frame();
  }

  Platform::GameObject* Make(const char* name, float x, float y, float w, float h,
                             Platform::GameObject* parent = nullptr) {
    Platform::GameObject* o = engine.CreateObject(name, parent);
    Place(o, x, y, w, h);
    return o;
  }

  Platform::Engine engine;
};

}  // namespace RenderTest
