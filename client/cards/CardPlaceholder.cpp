/*
 * Computes the placeholder picture pixel by pixel from signed distances, negative inside a shape
 * and positive outside. Coverage() turns a distance into a blend weight, and Mix() lays the
 * silhouette and then the frame over the paper colour. Pixels() keeps the drawn buffer, which
 * CreateTexture() copies into a new texture.
 */
#include "client/cards/CardPlaceholder.h"

#include <algorithm>
#include <cmath>

namespace Corvel::Scripts::Domain {

namespace {

struct Rgb {
  float r, g, b;
};

constexpr Rgb kPaper{0xf4, 0xf1, 0xea};
constexpr Rgb kBorder{0xd9, 0xd2, 0xc3};
constexpr Rgb kShape{0xe3, 0xdc, 0xcf};

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

// 1 inside, 0 outside, with a soft edge `soft` pixels wide around distance 0.
float Coverage(float signedDistance, float soft) {
  // The edge is centred on distance 0: with soft = 24, -12 gives 1, 0 gives 0.5 and 12 gives 0.
  return std::clamp(0.5f - signedDistance / soft, 0.0f, 1.0f);
}

// Signed distance to a rounded rectangle centred at (cx, cy).
float RoundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
  // Measured from the box left after taking the radius off each side; hypot then rounds the
  // corners.
  float qx = std::abs(x - cx) - (halfW - radius);
  float qy = std::abs(y - cy) - (halfH - radius);
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

std::vector<std::uint8_t> Draw() {
  const int w = CardPlaceholder::Width;
  const int h = CardPlaceholder::Height;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float px = float(x) + 0.5f;
      const float py = float(y) + 0.5f;
      Rgb c = kPaper;
      // A 6 px frame inside the edge.
      float frame = RoundedBox(px, py, w / 2.0f, h / 2.0f, w / 2.0f - 18, h / 2.0f - 18, 24);
      // abs() turns the outline into a band: 3 px to either side make the 6 px width.
      float ring = Coverage(std::abs(frame) - 3.0f, 1.5f);
      // Head and shoulders, blurred so they read as a shape, not a drawing.
      float head = std::hypot(px - w / 2.0f, py - 360.0f) - 110.0f;
      // Dividing x by 1.6 widens the 150 px radius to 240 px; above y = 700 the max is 0, so the
      // sides run straight.
      float shoulders =
          std::hypot((px - w / 2.0f) / 1.6f, std::max(py - 700.0f, 0.0f) * 0.9f) - 150.0f;
      // min() joins the two shapes; the huge distance leaves only the head above y = 520.
      float body = std::min(head, py < 520.0f ? 1e9f : shoulders);
      // The second factor cuts the silhouette off 30 px inside the frame's outline.
      float shape = Coverage(body, 24.0f) * Coverage(frame + 30.0f, 1.5f);
      c = {Mix(c.r, kShape.r, shape), Mix(c.g, kShape.g, shape), Mix(c.b, kShape.b, shape)};
      c = {Mix(c.r, kBorder.r, ring), Mix(c.g, kBorder.g, ring), Mix(c.b, kBorder.b, ring)};
      std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
      pixels[i] = static_cast<std::uint8_t>(std::lround(c.r));
      pixels[i + 1] = static_cast<std::uint8_t>(std::lround(c.g));
      pixels[i + 2] = static_cast<std::uint8_t>(std::lround(c.b));
    }
  }
  return pixels;
}

}  // namespace

const std::vector<std::uint8_t>& CardPlaceholder::Pixels() {
  static const std::vector<std::uint8_t> pixels = Draw();
  return pixels;
}

std::shared_ptr<Platform::Texture> CardPlaceholder::CreateTexture() {
  auto texture = Platform::Texture::Create(Width, Height, Platform::PixelFormat::RGB24);
  texture->SetPixels(Pixels());
  return texture;
}

}  // namespace Corvel::Scripts::Domain
