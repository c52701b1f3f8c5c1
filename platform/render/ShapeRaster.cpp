#include "platform/render/ShapeRaster.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// Signed distance from (px, py) to a rounded rectangle centred on the origin with half sizes
// (hx, hy) and corner radius r: negative inside.
float RoundedBoxDistance(float px, float py, float hx, float hy, float r) {
  float qx = std::abs(px) - (hx - r);
  float qy = std::abs(py) - (hy - r);
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  float inside = std::min(std::max(qx, qy), 0.0f);
  return outside + inside - r;
}

// The part of a pixel inside an outline at signed distance d from its centre (a one-pixel ramp).
float Coverage(float d) {
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

std::uint8_t Byte(float v) {
  return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The tile widened from its one straight row and column (the middle of a 2m + 1 tile) to
// kStraight of each: every row and column of the straight part is a copy of that one.
ShapeRaster::Tile Widen(const ShapeRaster::Tile& narrow) {
  const int m = narrow.corner, k = ShapeRaster::kStraight;
  ShapeRaster::Tile t;
  t.corner = m;
  t.size = 2 * m + k;
  t.middle = narrow.middle;
  t.rgba.resize(std::size_t(t.size) * std::size_t(t.size) * 4);
  auto from = [&](int i) { return i < m ? i : i < m + k ? m : i - (k - 1); };
  for (int y = 0; y < t.size; ++y) {
    const std::uint8_t* row = &narrow.rgba[std::size_t(from(y)) * std::size_t(narrow.size) * 4];
    std::uint8_t* out = &t.rgba[std::size_t(y) * std::size_t(t.size) * 4];
    std::copy_n(row, std::size_t(m) * 4, out);
    for (int x = m; x < m + k; ++x) std::copy_n(row + std::size_t(m) * 4, 4, out + std::size_t(x) * 4);
    std::copy_n(row + std::size_t(m + 1) * 4, std::size_t(m) * 4, out + std::size_t(m + k) * 4);
  }
  return t;
}

ShapeRaster::Tile Blank(int corner) {
  ShapeRaster::Tile t;
  t.corner = corner;
  t.size = 2 * corner + 1;
  t.rgba.assign(std::size_t(t.size) * std::size_t(t.size) * 4, 0);
  return t;
}

}  // namespace

ShapeRaster::Tile ShapeRaster::Body(int radius, int border, Color fill, Color borderColor) {
  radius = std::max(radius, 0);
  border = std::max(border, 0);
  Tile t = Blank(std::max({radius, border, 1}));
  const float half = float(t.size) / 2.0f;
  const float innerRadius = float(std::max(radius - border, 0));
  for (int y = 0; y < t.size; ++y) {
    for (int x = 0; x < t.size; ++x) {
      float px = float(x) + 0.5f - half;
      float py = float(y) + 0.5f - half;
      float outer = Coverage(RoundedBoxDistance(px, py, half, half, float(radius)));
      float inner = border > 0 ? Coverage(RoundedBoxDistance(px, py, half - float(border),
                                                             half - float(border), innerRadius))
                               : outer;
      float ring = std::max(outer - inner, 0.0f);
      // Premultiplied sum of the band and the inside, then back to straight alpha.
      float a = ring * borderColor.a + inner * fill.a;
      float r = ring * borderColor.a * borderColor.r + inner * fill.a * fill.r;
      float g = ring * borderColor.a * borderColor.g + inner * fill.a * fill.g;
      float b = ring * borderColor.a * borderColor.b + inner * fill.a * fill.b;
      std::uint8_t* p = &t.rgba[(std::size_t(y) * std::size_t(t.size) + std::size_t(x)) * 4];
      if (a > 0.0f) {
        p[0] = Byte(r / a);
        p[1] = Byte(g / a);
        p[2] = Byte(b / a);
      }
      p[3] = Byte(a);
    }
  }
  t.middle = fill;
  return Widen(t);
}

ShapeRaster::Tile ShapeRaster::Glow(int radius, int glow, Color color) {
  radius = std::max(radius, 0);
  glow = std::max(glow, 1);
  Tile t = Blank(radius + glow);
  const float half = float(t.size) / 2.0f;
  const float inner = half - float(glow);
  for (int y = 0; y < t.size; ++y) {
    for (int x = 0; x < t.size; ++x) {
      float d = RoundedBoxDistance(float(x) + 0.5f - half, float(y) + 0.5f - half, inner, inner,
                                   float(radius));
      float k = std::clamp(1.0f - d / float(glow), 0.0f, 1.0f);
      std::uint8_t* p = &t.rgba[(std::size_t(y) * std::size_t(t.size) + std::size_t(x)) * 4];
      p[0] = Byte(color.r), p[1] = Byte(color.g), p[2] = Byte(color.b);
      // Smooth fall-off, no visible outer edge.
      p[3] = Byte(k * k * (3.0f - 2.0f * k) * color.a);
    }
  }
  t.middle = color;
  return Widen(t);
}

}  // namespace Platform
