// The page of the browser test of touch and mouse input (tests/web/input-test.mjs): the engine's
// real window loop in the browser, on a scene with a horizontal ScrollRect whose first cell is a
// button (the widget tests' "scroll" screen), on a canvas the page scales as the app's page does.
// JavaScript reads what the input did: the button's clicks and where the content stands.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/render/sdl/WindowLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiComponents.h"

namespace {

Platform::Engine* engine = nullptr;
bool connected = false;
int clicks = 0;
std::string state;

}  // namespace

// {"loaded":false} until the scene is in, then its clicks and the content's left edge in canvas
// units (0 at rest: a drag of the content to the left makes it negative).
extern "C" EMSCRIPTEN_KEEPALIVE const char* corvel_input_state() {
  Platform::GameObject* content = engine->FindObject("scroll/Canvas/Scroll/Viewport/Content");
  Platform::GameObject* cell = engine->FindObject("scroll/Canvas/Scroll/Viewport/Content/C0");
  if (!content || !cell) return R"({"loaded":false})";
  if (!connected) {
    cell->GetComponent<Platform::Button>()->onClick.Connect([] { ++clicks; });
    connected = true;
  }
  Platform::Rect cellRect = cell->WorldRect();
  nlohmann::json seen = {{"loaded", true},
                         {"clicks", clicks},
                         {"contentX", content->WorldRect().x - 100.0f},
                         {"cell", {cellRect.x, cellRect.y, cellRect.w, cellRect.h}}};
  state = seen.dump();
  return state.c_str();
}

int main() {
  Platform::Settings::Set("font", "/fonts/NotoSansCJKjp-Regular.otf");
  engine = new Platform::Engine();
  Platform::RegisterUiComponents(engine->Registry());
  engine->SetScreensDirectory("/screens");
  engine->LoadScene("scroll", Platform::LoadSceneMode::Replace);
  return Platform::RunWindowLoop(*engine);
}
