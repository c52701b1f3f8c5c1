/*
 * Draws the engine's screens into a block of memory with SDL's software renderer and hands the
 * result out as single pixels or as a PNG. The constructor builds a chain of pixels, surface,
 * renderer and drawer, each resting on the one before, and the destructor takes it down in
 * reverse. Reading goes straight to the surface's memory, so it shows whatever the last Render
 * left there.
 */
#include "platform/render/headless/HeadlessRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "platform/media/PngCodec.h"

namespace Platform {

HeadlessRenderer::HeadlessRenderer(int width, int height, FontLibrary::Check fontCheck)
    : fonts_(fontCheck) {
  // Zeroed pixels of our own: calloc maps fresh zero pages and touches none of them, where SDL's
  // own surface clears all of them (4 MB of page faults at start-up, before anything is drawn).
  const std::size_t pitch = std::size_t(std::max(width, 1)) * 4;
  // Both sizes are raised to at least 1, so calloc is never asked for an empty block.
  pixels_ = std::calloc(std::size_t(std::max(height, 1)), pitch);
  surface_ = pixels_ ? SDL_CreateRGBSurfaceWithFormatFrom(pixels_, width, height, 32, int(pitch),
                                                          SDL_PIXELFORMAT_RGBA32)
                     : nullptr;
  if (!surface_) {
    // The destructor does not run when a constructor throws, so each failure releases by hand what
    // was made before it.
    std::free(pixels_);
    throw std::runtime_error(std::string("headless drawing: cannot make a ") +
                             std::to_string(width) + "x" + std::to_string(height) +
                             " surface: " + SDL_GetError());
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    SDL_FreeSurface(surface_);
    std::free(pixels_);
    throw std::runtime_error(std::string("headless drawing: no software renderer: ") +
                             SDL_GetError());
  }
  drawer_ = std::make_unique<SceneDrawer>(renderer_, fonts_, false);
  drawer_->DrawDirectlyInto(surface_);
}

HeadlessRenderer::~HeadlessRenderer() {
  drawer_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
  // SDL does not free pixels that were handed to it ready-made, so they go here, after the surface
  // that points at them.
  std::free(pixels_);
}

void HeadlessRenderer::Render(Engine& engine) {
  drawer_->Draw(engine);
  // SDL may hold draw commands back in a batch; without the flush a pixel read could miss the
  // latest ones.
  SDL_RenderFlush(renderer_);
}

HeadlessRenderer::Pixel HeadlessRenderer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const std::uint8_t* p = row + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

HeadlessRenderer::Pixel HeadlessRenderer::AtCanvas(float x, float y) const {
  Vec2 o = drawer_->CurrentLetterbox().ToOutput(Vec2{x, y});
  // The cast drops the fraction: an output x of 10.7 reads column 10.
  return At(int(o.x), int(o.y));
}

void HeadlessRenderer::WritePng(const std::string& path) const {
  std::size_t rowBytes = std::size_t(surface_->w) * 4;
  const auto* base = static_cast<const std::uint8_t*>(surface_->pixels);
  if (std::size_t(surface_->pitch) == rowBytes) {
    PngCodec::WriteFile(path, std::span(base, rowBytes * std::size_t(surface_->h)), surface_->w,
                        surface_->h);
    return;
  }
  // Rows with padding are copied one by one into a tight buffer, so that the padding does not end
  // up in the picture.
  std::vector<std::uint8_t> packed(rowBytes * std::size_t(surface_->h));
  for (int y = 0; y < surface_->h; ++y) {
    std::copy_n(base + y * surface_->pitch, rowBytes, packed.data() + std::size_t(y) * rowBytes);
  }
  PngCodec::WriteFile(path, packed, surface_->w, surface_->h);
}

}  // namespace Platform
