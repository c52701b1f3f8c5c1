#include "platform/render/sdl/WindowLoop.h"

#include <chrono>
#include <exception>

#include "platform/core/Log.h"
#include "platform/render/sdl/SdlWindow.h"

namespace Platform {

int RunWindowLoop(Engine& engine, const WindowOptions& options) {
  std::unique_ptr<SdlWindow> window;
  try {
    window = std::make_unique<SdlWindow>(options);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return 1;
  }
  FrameRenderer* previous = engine.Renderer();
  engine.SetRenderer(window.get());
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 budget =
      options.maxFramesPerSecond > 0 ? frequency / Uint64(options.maxFramesPerSecond) : 0;
  Uint64 next = SDL_GetPerformanceCounter();
  while (!engine.IsQuitting()) {
    window->PumpEvents(engine);
    if (engine.IsQuitting()) break;
    engine.Frame();
    // The cap: vsync may already hold us to the display, but a 144 Hz display or a renderer
    // without vsync would otherwise run (and animate the clock) faster than 60 frames a second.
    if (budget == 0) continue;
    next += budget;
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) {
      engine.WaitForNextFrame(std::chrono::steady_clock::now() +
                              std::chrono::microseconds((next - now) * 1000000 / frequency));
    } else if (now - next > budget) {
      next = now;  // fell behind (a long frame): do not sprint to catch up
    }
  }
  engine.SetRenderer(previous);
  return 0;
}

}  // namespace Platform
