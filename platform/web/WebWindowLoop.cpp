// The windowed loop in the browser. The page owns the event loop, so RunWindowLoop cannot loop:
// it starts a requestAnimationFrame loop that runs one engine frame per display frame, then
// unwinds to the browser without returning (so the caller's code after the loop never runs
// while the page lives).
//
// Hazard, and why this is not emscripten_set_main_loop: the caller keeps the app's state on its
// stack (the engine, the store, the services of AppHost::Run). Unwinding to the browser leaves
// that memory as it is, but the exception handling wrappers it passes reset the stack pointer
// above it, so every later call from the browser (a frame, an input event, a fetch callback)
// would reuse and overwrite it. Right after the unwind, before any other task of the page, the
// stack pointer is moved back to where it stood here, below all of that state, for good: every
// later call into the app then starts beneath it.
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <exception>
#include <memory>

#include "platform/automation/PageDriver.h"
#include "platform/core/Log.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/render/sdl/WindowLoop.h"

namespace Platform {

namespace {

struct PageLoop {
  Engine* engine = nullptr;
  std::unique_ptr<SdlWindow> window;
  bool stopped = false;
};

PageLoop& Loop() {
  static PageLoop loop;
  return loop;
}

}  // namespace

}  // namespace Platform

// One display frame; 0 when the app has quit (the page stops asking).
extern "C" EMSCRIPTEN_KEEPALIVE int corvel_page_frame() {
  Platform::PageLoop& loop = Platform::Loop();
  if (loop.stopped) return 0;
  loop.window->PumpEvents(*loop.engine);
  // A page driven by corvel.automation runs its frames through the driver (timed for "stats",
  // advancing the command under way).
  if (!loop.engine->IsQuitting() && !Platform::PageDriver::RunFrame()) loop.engine->Frame();
  if (loop.engine->IsQuitting()) {
    loop.stopped = true;
    Platform::Log::Info("the app has quit; reload the page to start it again");
    return 0;
  }
  return 1;
}

namespace Platform {

int RunWindowLoop(Engine& engine, const WindowOptions& options) {
  PageLoop& loop = Loop();
  try {
    loop.window = std::make_unique<SdlWindow>(options);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return 1;
  }
  loop.engine = &engine;
  engine.SetRenderer(loop.window.get());
  EM_ASM({
    var below = stackSave();
    Promise.resolve().then(function() { stackRestore(below); });
    var first = true;
    function frame() {
      var more = Module["_corvel_page_frame"]();
      if (first) {
        first = false;
        // Milliseconds since the navigation began: the page's time to its first drawn frame.
        console.log("corvel: first frame drawn at " + performance.now().toFixed(0) + " ms");
      }
      if (more) requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  });
  emscripten_unwind_to_js_event_loop();
}

}  // namespace Platform
