#pragma once
// JPEG decoding and encoding through TurboJPEG (the tj* API of libjpeg-turbo 2.1).
//
// Decoding is strict: TurboJPEG reports a truncated or damaged stream only as a warning and still
// fills the missing rows with grey; we stop at the first warning and throw instead, so a caller
// never gets a half-grey picture that looks like success. By default decoding uses the fast
// integer IDCT and fast chroma upsampling: about 15% quicker on a card-sized picture, at a mean
// difference of about 1 level per channel (at most 8, at sharp colour edges), which nobody sees
// on a phone screen; pass fast = false where pixels are compared exactly. Encoding always uses
// 4:2:0 chroma subsampling; it uses the fast DCT up to quality 90 and the accurate one above, where
// the fast one visibly loses detail.
//
// All operations are safe to call from any thread (each call makes its own TurboJPEG handle).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/media/Bitmap.h"
#include "platform/media/ImageHeader.h"
#include "platform/media/PixelFormat.h"

namespace Platform {

class JpegCodec {
 public:
  // True when the bytes start like a JPEG stream (SOI marker followed by another marker).
  static bool HasSignature(std::span<const std::uint8_t> bytes);

  // Reads the size from the stream's header. Throws MediaError when the header is unreadable or
  // the image is larger than Bitmap::MaxSide on either axis.
  static ImageHeader ReadHeader(std::span<const std::uint8_t> bytes);

  // Decodes into `format` (RGBA32 gets alpha 255). Throws MediaError on any fault in the data,
  // including truncation; nothing partial is returned.
  static Bitmap Decode(std::span<const std::uint8_t> bytes, PixelFormat format, bool fast = true);

  // Encodes tightly packed pixels at `quality` (clamped to 1..100), 4:2:0. Alpha is dropped.
  // Throws MediaError when the pixel count does not match the size or the encoder fails.
  static std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> pixels, int width,
                                          int height, PixelFormat format, int quality);
  static std::vector<std::uint8_t> Encode(const Bitmap& bitmap, int quality);
};

}  // namespace Platform
