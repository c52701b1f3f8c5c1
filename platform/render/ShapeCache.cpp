/*
 * Builds and keeps the nine-slice tile textures for rounded bodies and glows. A request becomes a
 * key of kind, sizes and packed colours; Find returns the tile under that key or rasterises and
 * uploads it once. The tinted variants bake the tint into a tile of its own when it holds still,
 * and otherwise hand back the plain tile with the tint left to apply. EndFrame advances the frame
 * count that both the steadiness test and the eviction of unused tiles measure against, so it
 * belongs once at the end of each frame.
 */
#include "platform/render/ShapeCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/ShapeRaster.h"

namespace Platform {
namespace {
constexpr std::uint64_t kSweepEveryFrames = 60;
constexpr std::uint64_t kKeepUnusedFrames = 180;

// Rounds each channel to 8 bits with red on top, so colours that differ by less share a tile: (1,
// 0.5, 0, 1) gives 0xFF8000FF.
std::uint32_t Pack(Color c) {
  auto ch = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

Color Unpack(std::uint32_t v) {
  return {float((v >> 24) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f,
          float((v >> 8) & 0xff) / 255.0f, float(v & 0xff) / 255.0f};
}

Color Times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

constexpr Color kWhite{1, 1, 1, 1};

// The RGBA32 pixel at (x, y) of a tile's pixels, as the bytes lie in memory (R first).
std::uint32_t PixelAt(const ShapeRaster::Tile& t, int x, int y) {
  const std::uint8_t* p = &t.rgba[(std::size_t(y) * std::size_t(t.size) + std::size_t(x)) * 4];
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

void ShapeCache::Destroy(SDL_Texture* texture) {
  if (!texture) return;
  SDL_DestroyTexture(texture);
  ++destroyed_;
}

ShapeCache::ShapeCache(SDL_Renderer* renderer) : renderer_(renderer) {}

ShapeCache::~ShapeCache() {
  for (auto& [key, e] : entries_) {
    Destroy(e.tile.texture);
  }
}

// `make` runs only on a miss. The returned tile points into the cache entry, so its edges and
// pixels last only until that entry is evicted or the device is reset.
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
    // The entry is stored even with a null texture, so the failure is not retried or logged on
    // every request while it stays cached.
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
    // Column or row m is the first past the corner, where the edge is straight; d counts inward
    // from the outer edge on all four sides.
    const int m = pixels.corner, n = pixels.size;
    for (auto& edge : e.edges) edge.resize(std::size_t(m));
    for (int d = 0; d < m; ++d) {
      e.edges[0][std::size_t(d)] = PixelAt(pixels, m, d);
      e.edges[1][std::size_t(d)] = PixelAt(pixels, n - 1 - d, m);
      e.edges[2][std::size_t(d)] = PixelAt(pixels, m, n - 1 - d);
      e.edges[3][std::size_t(d)] = PixelAt(pixels, d, m);
    }
    if (keepPixels_ && e.tile.texture) {
      e.pixels.resize(std::size_t(n) * std::size_t(n));
      std::memcpy(e.pixels.data(), pixels.rgba.data(), e.pixels.size() * 4);
    }
    it = entries_.emplace(key, std::move(e)).first;
    // Set only after the move into the map: pointers taken from the local `e` would dangle.
    it->second.tile.edges = &it->second.edges;
    if (!it->second.pixels.empty()) it->second.tile.pixels = {it->second.pixels.data(), n, n, n};
  }
  it->second.lastUsed = frame_;
  return it->second.tile;
}

ShapeCache::Tile ShapeCache::Body(int radius, int border, Color fill, Color borderColor) {
  // One colour: a white mask, tinted when drawn.
  if (border <= 0) {
    // Overwriting the colours gives all borderless bodies of one radius the same key.
    fill = {1, 1, 1, 1};
    borderColor = {0, 0, 0, 0};
    border = 0;
  }
  Key key{0, radius, border, Pack(fill), Pack(borderColor)};
  // Colours are read back from the key, so the pixels depend on it alone and not on which caller
  // came first.
  return Find(key, [&] {
    return ShapeRaster::Body(radius, border, Unpack(std::get<3>(key)), Unpack(std::get<4>(key)));
  });
}

// The alpha of `color` does not reach the tile; glows differing only in alpha share one.
ShapeCache::Tile ShapeCache::Glow(int radius, int glow, Color color) {
  Key key{1, radius, glow, Pack(Color{color.r, color.g, color.b, 1}), 0};
  return Find(key, [&] { return ShapeRaster::Glow(radius, glow, Unpack(std::get<3>(key))); });
}

// True if the tile exists or the key was also asked for in the previous frame. First asked in
// frame 10: false, also when repeated in 10; asked again in 11: true; in 13 instead: false, and
// counting restarts from there.
bool ShapeCache::Steady(const Key& key) {
  if (entries_.count(key)) return true;
  auto [it, added] = asked_.try_emplace(key, frame_);
  if (added) return false;
  const bool again = it->second + 1 == frame_;
  it->second = frame_;
  return again;
}

ShapeCache::Tinted ShapeCache::BodyTinted(int radius, int border, Color fill, Color borderColor,
                                          Color tint) {
  if (Pack(tint) == Pack(kWhite)) return {Body(radius, border, fill, borderColor), tint};
  // With no border the tile is a mask and the tint is its colour.
  const Color bakedFill = border > 0 ? Times(fill, tint) : tint;
  const Color bakedBorder = border > 0 ? Times(borderColor, tint) : Color{0, 0, 0, 0};
  Key key{2, radius, std::max(border, 0), Pack(bakedFill), Pack(bakedBorder)};
  // A tint that changes every frame, as in a fade, would otherwise rasterise and upload a new tile
  // each time.
  if (!Steady(key)) return {Body(radius, border, fill, borderColor), tint};
  return {Find(key,
               [&] {
                 return ShapeRaster::Body(radius, std::get<2>(key), Unpack(std::get<3>(key)),
                                          Unpack(std::get<4>(key)));
               }),
          kWhite};
}

ShapeCache::Tinted ShapeCache::GlowTinted(int radius, int glow, Color color, Color tint) {
  const Color opaque{color.r, color.g, color.b, 1};
  const Color baked = Times(opaque, tint);
  if (Pack(tint) == Pack(kWhite)) return {Glow(radius, glow, color), tint};
  Key key{3, radius, glow, Pack(baked), 0};
  if (!Steady(key)) return {Glow(radius, glow, color), tint};
  return {Find(key, [&] { return ShapeRaster::Glow(radius, glow, Unpack(std::get<3>(key))); }),
          kWhite};
}

void ShapeCache::OnDeviceReset() {
  for (auto& [key, e] : entries_) {
    Destroy(e.tile.texture);
  }
  entries_.clear();
  asked_.clear();
}

void ShapeCache::EndFrame() {
  uploadsThisFrame_ = 0;
  ++frame_;
  if (frame_ % kSweepEveryFrames != 0) return;
  for (auto it = asked_.begin(); it != asked_.end();) {
    // Requests from the frame just ended are now 1 old and must stay, or Steady would miss them
    // next frame.
    it = frame_ - it->second > 1 ? asked_.erase(it) : std::next(it);
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Checked only every 60 frames, so a tile last used in frame 10 survives the sweep at 180 (170
    // unused) and goes at 240.
    if (frame_ - it->second.lastUsed > kKeepUnusedFrames) {
      Destroy(it->second.tile.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Platform
