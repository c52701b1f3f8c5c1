#pragma once
// Pixels of the small generated pictures that rounded widgets are drawn from. Each is a
// nine-slice tile: a (2m+k) x (2m+k) picture of a whole rounded rectangle whose corners are m x m
// pixels and whose middle k rows and columns are the straight edges (k = kStraight), so any size
// of widget is drawn by copying the corners as they are and repeating the middle strips along the
// edges; the very middle is one colour. Coverage is computed from
// the distance to the outline at each pixel centre, which gives smooth (anti-aliased) curves and
// crisp straight edges on whole pixels.
//
// All sizes are output pixels. Colours are RGBA 0..1; the result is RGBA32 with straight alpha,
// as SDL's blend mode expects.
#include <cstdint>
#include <vector>

#include "platform/core/Geometry.h"

namespace Platform {

class ShapeRaster {
 public:
  // The length of the straight middle of a tile: an edge is drawn as copies of this many pixels.
  // Tiles are computed at 2m + 1 and widened by copying their middle row and column.
  static constexpr int kStraight = 64;

  struct Tile {
    int corner = 0;  // m: the corner slice size in pixels
    int size = 0;    // 2m + kStraight
    std::vector<std::uint8_t> rgba;
    Color middle{0, 0, 0, 0};  // the colour of the middle part (straight alpha)
  };

  // A rounded rectangle of corner `radius`, filled with `fill`, with a `border` pixels wide band
  // of `borderColor` inside its edge (the inner curve has radius radius - border). A zero border
  // gives one colour; white fill and no border gives a mask to be tinted when drawn.
  static Tile Body(int radius, int border, Color fill, Color borderColor);
  // A soft halo of `color` (its alpha times the fall-off's) `glow` pixels wide around a rounded
  // rectangle of corner `radius`: opaque inside the outline, fading out to nothing `glow` pixels
  // outside it. The corner slice is radius + glow, and the tile is drawn over the widget's
  // rectangle grown by `glow` on each side.
  static Tile Glow(int radius, int glow, Color color = {1, 1, 1, 1});
};

}  // namespace Platform
