#pragma once
// Drawing without a display: SDL's software renderer on an RGBA32 surface, through the same
// SceneDrawer as the window. Needs neither SDL_Init nor a video driver. Used for screenshots (the
// automation "screenshot" operation) and by the tests, which read pixels back.
//
// Create it before textures start releasing their CPU copies (at start-up): its texture cache
// listens for releases, and a picture released before any renderer existed cannot be drawn.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/SceneDrawer.h"

namespace Platform {

class HeadlessRenderer : public FrameRenderer {
 public:
  struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
  };

  // A surface of width x height pixels (the canvas is letterboxed into it). Throws FontError when
  // the font setting names no usable font (with FontLibrary::Check::InBackground: from SettleFont
  // or the first drawing), std::runtime_error when SDL cannot make the surface.
  explicit HeadlessRenderer(int width = int(Letterbox::CanvasWidth),
                            int height = int(Letterbox::CanvasHeight),
                            FontLibrary::Check fontCheck = FontLibrary::Check::Now);
  ~HeadlessRenderer() override;
  HeadlessRenderer(const HeadlessRenderer&) = delete;
  HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

  // Draws the engine's current state into the surface.
  void Render(Engine& engine) override;

  int Width() const { return surface_->w; }
  int Height() const { return surface_->h; }
  // The pixel at (x, y) of the last drawing; transparent black outside the surface.
  Pixel At(int x, int y) const;
  // The pixel at a canvas point (through the letterbox).
  Pixel AtCanvas(float x, float y) const;
  // Writes the last drawing as a PNG file. Throws MediaError naming the path on failure.
  void WritePng(const std::string& path) const;

  SceneDrawer& Drawer() { return *drawer_; }
  // See FontLibrary::Settle.
  void SettleFont() { fonts_.Settle(); }

 private:
  FontLibrary fonts_;
  void* pixels_ = nullptr;  // the surface's pixels, owned here (calloc)
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SceneDrawer> drawer_;
};

}  // namespace Platform
