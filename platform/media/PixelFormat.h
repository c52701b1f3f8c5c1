#pragma once
// The CPU-side pixel layouts a texture can hold: 8 bits per channel, rows top to bottom, no padding
// between rows.
#include <cstddef>

namespace Platform {

enum class PixelFormat { RGB24, RGBA32 };

constexpr std::size_t BytesPerPixel(PixelFormat format) {
  return format == PixelFormat::RGB24 ? 3 : 4;
}

const char* PixelFormatName(PixelFormat format);

}  // namespace Platform
