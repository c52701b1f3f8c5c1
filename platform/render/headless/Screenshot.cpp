#include "platform/render/headless/Screenshot.h"

#include "platform/render/TextureCache.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/render/sdl/SdlWindow.h"

namespace Platform {

namespace {

// Never destroyed: at exit it would unregister from the texture release listeners, a static that
// may already be gone (statics die in reverse order of construction, and this one would be
// constructed first). A construction that throws (no font) is tried again on the next call.
HeadlessRenderer* shared = nullptr;

HeadlessRenderer& Made(FontLibrary::Check check) {
  if (!shared) {
    shared = new HeadlessRenderer(int(Letterbox::CanvasWidth), int(Letterbox::CanvasHeight), check);
  }
  return *shared;
}

}  // namespace

HeadlessRenderer& Screenshot::Shared() {
  return Made(FontLibrary::Check::Now);
}

void Screenshot::Prepare() {
  Made(FontLibrary::Check::InBackground);
}

void Screenshot::Settle() {
  Made(FontLibrary::Check::Now).SettleFont();
}

void Screenshot::Capture(Engine& engine, const std::string& path) {
  if (auto* window = dynamic_cast<SdlWindow*>(engine.Renderer())) {
    window->WritePng(engine, path);
    return;
  }
  HeadlessRenderer& renderer = Shared();
  // Drawn as often as a still screen takes to settle on its pictures' copies of their drawn size
  // (the engine is not stepped in between): the picture a window shows after a few frames.
  for (int i = 0; i < TextureCache::kStableFrames; ++i) renderer.Render(engine);
  renderer.WritePng(path);
}

}  // namespace Platform
