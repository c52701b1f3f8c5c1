#include "platform/render/ShapeCache.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/ShapeRaster.h"

namespace Platform {
namespace {
constexpr std::uint64_t kSweepEveryFrames = 60;
constexpr std::uint64_t kKeepUnusedFrames = 180;

std::uint32_t Pack(Color c) {
  auto ch = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

Color Unpack(std::uint32_t v) {
  return {float((v >> 24) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f,
          float((v >> 8) & 0xff) / 255.0f, float(v & 0xff) / 255.0f};
}
}  // namespace

ShapeCache::ShapeCache(SDL_Renderer* renderer) : renderer_(renderer) {}

ShapeCache::~ShapeCache() {
  for (auto& [key, e] : entries_) {
    if (e.tile.texture) SDL_DestroyTexture(e.tile.texture);
  }
}

template <class MakePixels>
ShapeCache::Tile ShapeCache::Find(const Key& key, MakePixels make) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    ShapeRaster::Tile pixels = make();
    Entry e;
    e.tile.corner = pixels.corner;
    e.tile.straight = pixels.size - 2 * pixels.corner;
    e.tile.middle = pixels.middle;
    e.tile.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       pixels.size, pixels.size);
    if (!e.tile.texture) {
      Log::Error(std::string("render: cannot create a shape texture: ") + SDL_GetError() +
                 " (rounded widgets are drawn as rectangles)");
    } else {
      SDL_SetTextureBlendMode(e.tile.texture, SDL_BLENDMODE_BLEND);
      // Copied 1:1, never scaled; nearest all the same, so nothing ever blends across slices.
      SDL_SetTextureScaleMode(e.tile.texture, SDL_ScaleModeNearest);
      SDL_UpdateTexture(e.tile.texture, nullptr, pixels.rgba.data(), pixels.size * 4);
      ++uploadsThisFrame_;
      ++totalUploads_;
    }
    it = entries_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.tile;
}

ShapeCache::Tile ShapeCache::Body(int radius, int border, Color fill, Color borderColor) {
  // One colour: a white mask, tinted when drawn.
  if (border <= 0) {
    fill = {1, 1, 1, 1};
    borderColor = {0, 0, 0, 0};
    border = 0;
  }
  Key key{0, radius, border, Pack(fill), Pack(borderColor)};
  return Find(key, [&] {
    return ShapeRaster::Body(radius, border, Unpack(std::get<3>(key)), Unpack(std::get<4>(key)));
  });
}

ShapeCache::Tile ShapeCache::Glow(int radius, int glow, Color color) {
  Key key{1, radius, glow, Pack(Color{color.r, color.g, color.b, 1}), 0};
  return Find(key, [&] { return ShapeRaster::Glow(radius, glow, Unpack(std::get<3>(key))); });
}

void ShapeCache::OnDeviceReset() {
  for (auto& [key, e] : entries_) {
    if (e.tile.texture) SDL_DestroyTexture(e.tile.texture);
  }
  entries_.clear();
}

void ShapeCache::EndFrame() {
  uploadsThisFrame_ = 0;
  ++frame_;
  if (frame_ % kSweepEveryFrames != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepUnusedFrames) {
      if (it->second.tile.texture) SDL_DestroyTexture(it->second.tile.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Platform
