#pragma once
// The "screenshot" automation operation: a PNG of the current state of the screens.
// Without a window it draws with the same code into a software surface (no display needed); with
// the window as the engine's renderer it reads back what the window shows.
#include <string>

#include "platform/core/Engine.h"

namespace Platform {

class HeadlessRenderer;

class Screenshot {
 public:
  // Writes the PNG to `path`. Throws FontError when the font setting names no usable font,
  // MediaError naming the path when the file cannot be written.
  static void Capture(Engine& engine, const std::string& path);
  // The process's headless renderer, made on first use. Make it at start-up in headless mode
  // (Prepare) so that pictures whose CPU copy is released before the first screenshot can still be
  // drawn.
  static HeadlessRenderer& Shared();
  // Makes the shared renderer, its font checked on a worker thread meanwhile; Settle waits for
  // the check and throws FontError when the font setting names a file that is not a font. No
  // other thread may open fonts until then.
  static void Prepare();
  static void Settle();
};

}  // namespace Platform
