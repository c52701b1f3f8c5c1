/*
 * Supplies the value arithmetic for positions, sizes and colours, with rectangles stored as a
 * corner plus a size.
 */
#pragma once
// Plain 2D value types of the UI: points in reference-canvas units (origin top-left, y down).
#include <cstdint>

namespace Platform {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Multiplies axis by axis, which is how a scale is applied to a point.
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // The right and bottom edges are outside, so rectangles that share an edge never both contain a
  // point on it. A width or height of zero contains nothing.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
  }
  constexpr Vec2 Center() const { return {x + w / 2, y + h / 2}; }
  constexpr bool operator==(const Rect&) const = default;
  Rect Intersect(const Rect& o) const;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

// Rectangles that do not overlap give a size of zero, never a negative one: spans 0 to 10 and 20
// to 30 give x0 = 20, x1 raised from 10 to 20, width 0.
inline Rect Rect::Intersect(const Rect& o) const {
  float x0 = x > o.x ? x : o.x;
  float y0 = y > o.y ? y : o.y;
  float x1 = (x + w) < (o.x + o.w) ? (x + w) : (o.x + o.w);
  float y1 = (y + h) < (o.y + o.h) ? (y + h) : (o.y + o.h);
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Platform
