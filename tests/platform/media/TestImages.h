#pragma once
// Real image bytes made in the test: a picture of four solid quadrants, encoded with the real
// codecs or straight with libpng, and small helpers to look at pixels.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/media/Bitmap.h"
#include "platform/media/PixelFormat.h"

namespace MediaTest {

using Bytes = std::vector<std::uint8_t>;
using Rgba = std::array<int, 4>;

// Quadrant colours: top-left red, top-right green, bottom-left blue, bottom-right white, with the
// alpha given per quadrant (only written for RGBA32).
inline constexpr Rgba QuadColours[4] = {
    {220, 30, 30, 255}, {30, 200, 40, 128}, {40, 50, 210, 0}, {240, 240, 240, 255}};

inline Platform::Bitmap Quadrants(int width, int height, Platform::PixelFormat format) {
  Platform::Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.format = format;
  bitmap.pixels.resize(bitmap.ExpectedSize());
  const std::size_t bpp = Platform::BytesPerPixel(format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba& c = QuadColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
      std::uint8_t* p = &bitmap.pixels[(static_cast<std::size_t>(y) * width + x) * bpp];
      for (std::size_t i = 0; i < bpp; ++i) p[i] = static_cast<std::uint8_t>(c[i]);
    }
  }
  return bitmap;
}

inline Rgba PixelAt(const std::uint8_t* pixels, int width, Platform::PixelFormat format, int x,
                    int y) {
  const std::size_t bpp = Platform::BytesPerPixel(format);
  const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * width + x) * bpp;
  return {p[0], p[1], p[2], bpp == 4 ? p[3] : 255};
}

inline Rgba PixelAt(const Platform::Bitmap& bitmap, int x, int y) {
  return PixelAt(bitmap.pixels.data(), bitmap.width, bitmap.format, x, y);
}

inline int MaxChannelDifference(const Rgba& a, const Rgba& b, int channels = 3) {
  int worst = 0;
  for (int i = 0; i < channels; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// The centre of each quadrant, away from the edges where JPEG's blocks and chroma blur colours.
inline std::array<std::array<int, 2>, 4> QuadCentres(int width, int height) {
  return {{{width / 4, height / 4},
           {3 * width / 4, height / 4},
           {width / 4, 3 * height / 4},
           {3 * width / 4, 3 * height / 4}}};
}

// Writes a PNG with libpng's own simplified writer in any png_image format, including grey and
// colour-mapped (palette) ones the codec under test never writes itself.
inline Bytes WritePng(const void* pixels, int width, int height, png_uint_32 format,
                      const void* colormap = nullptr, int colormapEntries = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap)) {
    throw std::runtime_error(image.message);
  }
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap)) {
    throw std::runtime_error(image.message);
  }
  out.resize(size);
  return out;
}

inline Bytes Truncated(const Bytes& bytes, std::size_t keep) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
}

inline Bytes Garbage(std::size_t size) {
  Bytes out(size);
  std::uint32_t state = 12345;
  for (auto& b : out) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return out;
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDirectory {
 public:
  explicit TempDirectory(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("corvel-media-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDirectory() { std::filesystem::remove_all(path); }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  std::string File(const std::string& name) const { return (path / name).string(); }
  const std::filesystem::path path;
};

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("test could not write " + path);
}

inline std::string TestName() {
  return testing::UnitTest::GetInstance()->current_test_info()->name();
}

}  // namespace MediaTest
