#pragma once
// PNG decoding and encoding through libpng's simplified png_image API, which converts every PNG
// colour type (grey, grey+alpha, palette, tRNS, 16-bit) to the 8-bit RGB or RGBA we ask for.
//
// A stream that is truncated or fails its checksums throws instead of returning partial rows.
// libpng warnings (for example about a colour profile) do not fail a decode. When an image with
// transparency is decoded to RGB24 the alpha is composited onto black (libpng blends in linear
// light, so half-transparent colours come out brighter than a plain multiply would give).
//
// libpng's row stride counts components, not pixels or bytes; this class always passes tightly
// packed rows, so callers never deal with it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/media/Bitmap.h"
#include "platform/media/ImageHeader.h"
#include "platform/media/PixelFormat.h"

namespace Platform {

class PngCodec {
 public:
  // True when the bytes start with the 8-byte PNG signature.
  static bool HasSignature(std::span<const std::uint8_t> bytes);

  // Size and transparency from the header chunks. Throws MediaError when unreadable or larger
  // than Bitmap::MaxSide on either axis.
  static ImageHeader ReadHeader(std::span<const std::uint8_t> bytes);

  // Throws MediaError on any fault in the data; nothing partial is returned.
  static Bitmap Decode(std::span<const std::uint8_t> bytes, PixelFormat format);

  // Encodes tightly packed pixels. `favourSpeed` trades size for time (libpng's fast mode: about
  // 3x quicker, files 2x or more larger). Throws MediaError when the pixel count does not match
  // the size.
  static std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> pixels, int width,
                                          int height, PixelFormat format, bool favourSpeed = false);
  static std::vector<std::uint8_t> Encode(const Bitmap& bitmap, bool favourSpeed = false);

  // Writes an RGBA32 image as a PNG file, replacing any file at `path`, in the fast mode: these
  // are screenshots, read back by tests and people, where time matters more
  // than the size. Throws MediaError naming the path and the system's reason when the file cannot
  // be written.
  static void WriteFile(const std::string& path, std::span<const std::uint8_t> rgba, int width,
                        int height);
};

}  // namespace Platform
