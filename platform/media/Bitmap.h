#pragma once
// Decoded pixels as the codecs hand them over: width × height pixels of `format`, rows top to
// bottom, tightly packed (stride = width × BytesPerPixel). The codecs refuse images larger than
// MaxSide on either axis so that a tiny hostile header cannot make us allocate gigabytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/PixelFormat.h"

namespace Platform {

struct Bitmap {
  static constexpr int MaxSide = 16384;

  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::RGBA32;
  std::vector<std::uint8_t> pixels;

  std::size_t Stride() const { return static_cast<std::size_t>(width) * BytesPerPixel(format); }
  std::size_t ExpectedSize() const { return Stride() * static_cast<std::size_t>(height); }
};

}  // namespace Platform
