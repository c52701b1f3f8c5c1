#pragma once
// The windowed app's main loop: opens the window, makes it the engine's renderer and runs frames
// until the app quits (the window closed, or something called SendQuit), at most
// options.maxFramesPerSecond per second. Nothing here waits on the network: the HTTP client is
// stepped by the engine's pump inside each frame.
#include "platform/core/Engine.h"
#include "platform/render/sdl/WindowOptions.h"

namespace Platform {

// Returns the process exit code: 0 after a normal quit, 1 when the window could not be opened
// (the reason is logged).
int RunWindowLoop(Engine& engine, const WindowOptions& options = {});

}  // namespace Platform
