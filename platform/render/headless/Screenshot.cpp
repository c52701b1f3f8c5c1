#include "platform/render/headless/Screenshot.h"

#include <memory>

#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/render/sdl/SdlWindow.h"

namespace Platform {

HeadlessRenderer& Screenshot::Shared() {
  static std::unique_ptr<HeadlessRenderer> renderer;
  if (!renderer) renderer = std::make_unique<HeadlessRenderer>();
  return *renderer;
}

void Screenshot::Capture(Engine& engine, const std::string& path) {
  if (auto* window = dynamic_cast<SdlWindow*>(engine.Renderer())) {
    window->WritePng(engine, path);
    return;
  }
  HeadlessRenderer& renderer = Shared();
  renderer.Render(engine);
  renderer.WritePng(path);
}

}  // namespace Platform
