#include "platform/render/AreaScale.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// The source pixels one output pixel covers along one axis, with their weights (summing to 1).
struct Taps {
  std::vector<int> first;   // per output pixel: its first source pixel
  std::vector<int> count;   // per output pixel: how many source pixels
  std::vector<int> offset;  // per output pixel: where its weights start in `weights`
  std::vector<float> weights;
};

Taps MakeTaps(float start, float length, int out, int size) {
  Taps t;
  t.first.resize(std::size_t(out));
  t.count.resize(std::size_t(out));
  t.offset.resize(std::size_t(out));
  const float step = length / float(out);
  for (int i = 0; i < out; ++i) {
    float a = start + step * float(i);
    float b = a + step;
    int p0 = std::clamp(int(std::floor(a)), 0, size - 1);
    int p1 = std::clamp(int(std::ceil(b)) - 1, p0, size - 1);
    t.first[std::size_t(i)] = p0;
    t.count[std::size_t(i)] = p1 - p0 + 1;
    t.offset[std::size_t(i)] = int(t.weights.size());
    float sum = 0.0f;
    for (int p = p0; p <= p1; ++p) {
      float w = std::min(b, float(p + 1)) - std::max(a, float(p));
      w = std::max(w, 0.0f);
      t.weights.push_back(w);
      sum += w;
    }
    // An area narrower than a pixel, or one clamped at the picture's edge: its nearest pixel.
    if (sum <= 0.0f) {
      t.weights[std::size_t(t.offset[std::size_t(i)])] = 1.0f;
      sum = 1.0f;
    }
    for (int k = 0; k < t.count[std::size_t(i)]; ++k) {
      t.weights[std::size_t(t.offset[std::size_t(i)] + k)] /= sum;
    }
  }
  return t;
}

// v is a channel value of 0..255 (up to rounding error).
std::uint8_t ToByte(float v) {
  return std::uint8_t(int(std::clamp(v, 0.0f, 255.0f) + 0.5f));
}

// Both passes for pixels of kBpp bytes (3: RGB, 4: RGBA with straight alpha), so the channel loops
// unroll: a thumbnail is made in a few microseconds.
template <int kBpp>
std::vector<std::uint8_t> Scale(const std::uint8_t* pixels, int width, const Taps& columns,
                                const Taps& rows, int outW, int outH) {
  constexpr bool kAlpha = kBpp == 4;
  const int rowFirst = rows.first.front();
  const int rowLast = rows.first.back() + rows.count.back() - 1;

  // Horizontal pass over the rows the area touches: outW pixels per row, alpha-weighted colours.
  const std::size_t rowFloats = std::size_t(outW) * kBpp;
  std::vector<float> across(std::size_t(rowLast - rowFirst + 1) * rowFloats);
  for (int y = rowFirst; y <= rowLast; ++y) {
    const std::uint8_t* src = pixels + std::size_t(y) * std::size_t(width) * kBpp;
    float* dst = across.data() + std::size_t(y - rowFirst) * rowFloats;
    for (int x = 0; x < outW; ++x) {
      float sum[kBpp] = {};
      const std::uint8_t* p = src + std::size_t(columns.first[std::size_t(x)]) * kBpp;
      const float* w = columns.weights.data() + columns.offset[std::size_t(x)];
      const int count = columns.count[std::size_t(x)];
      for (int k = 0; k < count; ++k, p += kBpp) {
        const float a = kAlpha ? float(p[kBpp - 1]) * w[k] : w[k];
        for (int c = 0; c < 3; ++c) sum[c] += float(p[c]) * a;
        if constexpr (kAlpha) sum[3] += a;
      }
      for (int c = 0; c < kBpp; ++c) dst[std::size_t(x) * kBpp + std::size_t(c)] = sum[c];
    }
  }

  // Vertical pass, then colours back to straight alpha.
  std::vector<std::uint8_t> out(std::size_t(outW) * std::size_t(outH) * kBpp);
  for (int y = 0; y < outH; ++y) {
    const float* base = across.data() + std::size_t(rows.first[std::size_t(y)] - rowFirst) * rowFloats;
    const float* w = rows.weights.data() + rows.offset[std::size_t(y)];
    const int count = rows.count[std::size_t(y)];
    std::uint8_t* o = out.data() + std::size_t(y) * rowFloats;
    for (int x = 0; x < outW; ++x, o += kBpp) {
      float sum[kBpp] = {};
      const float* p = base + std::size_t(x) * kBpp;
      for (int k = 0; k < count; ++k, p += rowFloats) {
        for (int c = 0; c < kBpp; ++c) sum[c] += p[c] * w[k];
      }
      if constexpr (kAlpha) {
        // sum[3] is the covered alpha (0..255); colours were weighted by it.
        const float a = sum[3];
        const float undo = a > 0.0f ? 1.0f / a : 0.0f;
        for (int c = 0; c < 3; ++c) o[c] = ToByte(sum[c] * undo);
        o[3] = ToByte(a);
      } else {
        for (int c = 0; c < 3; ++c) o[c] = ToByte(sum[c]);
      }
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> AreaScale(const std::uint8_t* pixels, int width, int height,
                                    int bytesPerPixel, const Rect& area, int outW, int outH) {
  const Taps columns = MakeTaps(area.x, area.w, outW, width);
  const Taps rows = MakeTaps(area.y, area.h, outH, height);
  return bytesPerPixel == 4 ? Scale<4>(pixels, width, columns, rows, outW, outH)
                            : Scale<3>(pixels, width, columns, rows, outW, outH);
}

}  // namespace Platform
