// The windowed loop in the browser: the page owns the loop, so each frame is one call from
// requestAnimationFrame (emscripten_set_main_loop with the browser's own pace). The call does not
// return: it unwinds to the browser with the caller's stack kept (Emscripten's "simulated
// infinite loop"), so everything the caller holds on its stack stays alive for the frames.
#include <emscripten/emscripten.h>

#include <exception>
#include <memory>

#include "platform/core/Log.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/render/sdl/WindowLoop.h"

namespace Platform {

namespace {

struct PageLoop {
  Engine* engine = nullptr;
  std::unique_ptr<SdlWindow> window;
};

void PageFrame(void* arg) {
  auto* loop = static_cast<PageLoop*>(arg);
  loop->window->PumpEvents(*loop->engine);
  if (loop->engine->IsQuitting()) {
    emscripten_cancel_main_loop();
    return;
  }
  loop->engine->Frame();
}

}  // namespace

int RunWindowLoop(Engine& engine, const WindowOptions& options) {
  static PageLoop loop;
  try {
    loop.window = std::make_unique<SdlWindow>(options);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return 1;
  }
  loop.engine = &engine;
  engine.SetRenderer(loop.window.get());
  // 0 frames per second: follow requestAnimationFrame (the display's rate).
  emscripten_set_main_loop_arg(PageFrame, &loop, 0, /*simulate_infinite_loop=*/1);
  return 0;
}

}  // namespace Platform
