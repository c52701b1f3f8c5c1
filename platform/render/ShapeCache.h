#pragma once
// The SDL textures of generated shape tiles (ShapeRaster) for one SDL_Renderer. A tile depends
// only on its pixel radius, border, glow and baked colours, never on the widget's size, so a
// screen of buttons and panels needs a handful of small textures, made once: steady frames upload
// nothing. One-colour shapes use a white mask tinted when drawn, so a colour tween does not make
// a tile per frame; two-colour shapes (a border) bake both colours.
//
// A tinted tile costs SDL's software renderer about five times a plain one for every pixel it
// blends, so a tint that holds still (asked for in two frames running) is baked into a tile of its
// own; while it changes (a colour tween, a fade) the tile is tinted when drawn and nothing is made.
//
// Tiles not drawn for a few seconds' worth of frames are dropped (a scaling window makes a tile
// per pixel radius it passes through).
#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/render/DrawList.h"

namespace Platform {

class ShapeCache {
 public:
  struct Tile {
    SDL_Texture* texture = nullptr;
    int corner = 0;    // the corner slice size in pixels
    int straight = 0;  // the length of the straight middle (the tile is 2 * corner + straight)
    Color middle{0, 0, 0, 0};  // the one colour of the very middle
    // The RGBA32 pixel of each straight edge at each depth from the outer edge (0 .. corner - 1),
    // top, right, bottom, left: an edge is the same all along its length. Owned by the cache,
    // valid until the end of the frame.
    const std::array<std::vector<std::uint32_t>, 4>* edges = nullptr;
    // The tile's pixels, when the cache keeps them (see KeepPixels); valid as `edges`.
    DrawList::Pixels pixels;
  };
  // A tile and the tint still to apply to it when drawn (white when the tile has it baked in).
  struct Tinted {
    Tile tile;
    Color tint;
  };

  explicit ShapeCache(SDL_Renderer* renderer);
  ~ShapeCache();
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // A rounded rectangle; with border 0 a white mask (tint it with the fill colour).
  Tile Body(int radius, int border, Color fill, Color borderColor);
  // A halo of `color` (its RGB baked in: a tile drawn untinted takes SDL's fastest blending)
  // `glow` pixels wide around a rounded rectangle of corner `radius`.
  Tile Glow(int radius, int glow, Color color);
  // Body and Glow as drawn multiplied by `tint` (for Body with no border, the mask's colour).
  Tinted BodyTinted(int radius, int border, Color fill, Color borderColor, Color tint);
  Tinted GlowTinted(int radius, int glow, Color color, Color tint);

  void OnDeviceReset();
  void EndFrame();
  // Keeps each tile's pixels in memory too, for a target the drawer writes into itself.
  void KeepPixels(bool keep) { keepPixels_ = keep; }

  int UploadsThisFrame() const { return uploadsThisFrame_; }
  std::uint64_t TotalUploads() const { return totalUploads_; }
  // Counts every SDL texture made or destroyed (see TextureCache::Changes).
  std::uint64_t Changes() const { return totalUploads_ + destroyed_; }
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  // Destroys `texture` (if any), counting it among the changes.
  void Destroy(SDL_Texture* texture);
  // kind (0 body, 1 glow, 2 body with its tint baked, 3 glow with its tint baked), radius, border
  // or glow, fill (glow) RGBA, border RGBA (8 bits per channel).
  using Key = std::tuple<int, int, int, std::uint32_t, std::uint32_t>;
  struct Entry {
    Tile tile;
    std::array<std::vector<std::uint32_t>, 4> edges;
    std::vector<std::uint32_t> pixels;
    std::uint64_t lastUsed = 0;
  };

  template <class MakePixels>
  Tile Find(const Key& key, MakePixels make);
  // Whether the baked tile `key` is worth making: it exists, or it was asked for last frame too.
  bool Steady(const Key& key);

  SDL_Renderer* renderer_;
  std::map<Key, Entry> entries_;
  std::map<Key, std::uint64_t> asked_;  // baked tiles not made yet: the frame each was last asked
  std::uint64_t frame_ = 0;
  int uploadsThisFrame_ = 0;
  std::uint64_t totalUploads_ = 0;
  std::uint64_t destroyed_ = 0;
  bool keepPixels_ = false;
};

}  // namespace Platform
