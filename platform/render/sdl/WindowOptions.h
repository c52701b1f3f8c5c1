#pragma once
// How the app's window opens. The size is in window points; with high DPI the drawable may have
// more pixels, which the renderer uses in full.
#include <string>

namespace Platform {

struct WindowOptions {
  std::string title = "Corvel";
  int width = 450;
  int height = 800;
  // Skip the accelerated renderer (for machines whose GL driver misbehaves).
  bool software = false;
  // Frames per second at most; vsync is asked for as well where the renderer offers it.
  int maxFramesPerSecond = 60;
};

}  // namespace Platform
