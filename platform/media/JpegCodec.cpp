/*
 * Converts between JPEG bytes and tightly packed pixels through TurboJPEG. Each operation that
 * needs the library makes its own handle, which is destroyed on return or throw, so calls share no
 * state. Decoding reads and checks the header first, because the pixel buffer is sized from it;
 * encoding checks the size and byte count first, because the library is given only a bare pointer.
 * Failures leave as MediaError carrying the library's own text where it has one.
 */
#include "platform/media/JpegCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/media/MediaError.h"

namespace Platform {
namespace {

// Lets unique_ptr release the handle on each exit path; it isn't called for a null handle.
struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle MakeDecompressor() {
  Handle handle(tjInitDecompress());
  if (!handle) {
    // With no handle to ask, the null argument fetches TurboJPEG's last global error.
    throw MediaError(std::string("JPEG decoder could not start: ") + tjGetErrorStr2(nullptr) +
                     " (the process may be out of memory)");
  }
  return handle;
}

// Must be called before the handle is destroyed, since the text is looked up through it. A null or
// empty text gets a fallback, so the message never ends blank.
std::string ErrorText(void* handle) {
  const char* text = tjGetErrorStr2(handle);
  return text && *text ? text : "unknown TurboJPEG error";
}

// The channel order in memory is R, G, B and, for RGBA32, A, for both reading and writing.
int TurboFormat(PixelFormat format) {
  return format == PixelFormat::RGB24 ? TJPF_RGB : TJPF_RGBA;
}

// Shared by ReadHeader and Decode, so both refuse the same images. Decode goes on to use the same
// handle for the pixels.
ImageHeader ReadHeaderWith(void* handle, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw MediaError("JPEG decode failed: the data is empty");
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                          &height, &subsampling, &colorspace) != 0) {
    throw MediaError("JPEG decode failed: " + ErrorText(handle) +
                     " (the data is not a readable JPEG image; fetch it again)");
  }
  // Checked before anything is allocated. At the limit an RGBA32 row is 16384 × 4 = 65536 bytes,
  // so the stride also fits the int that TurboJPEG takes.
  if (width <= 0 || height <= 0 || width > Bitmap::MaxSide || height > Bitmap::MaxSide) {
    throw MediaError("JPEG decode refused: the image claims " + std::to_string(width) + "x" +
                     std::to_string(height) + " pixels, outside 1.." +
                     std::to_string(Bitmap::MaxSide) + " per side");
  }
  // JPEG has no alpha channel, so hasAlpha is always false.
  return {width, height, false};
}

}  // namespace

// Looks at three bytes only; a match doesn't mean that the rest can be decoded.
bool JpegCodec::HasSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

ImageHeader JpegCodec::ReadHeader(std::span<const std::uint8_t> bytes) {
  Handle handle = MakeDecompressor();
  return ReadHeaderWith(handle.get(), bytes);
}

Bitmap JpegCodec::Decode(std::span<const std::uint8_t> bytes, PixelFormat format, bool fast) {
  Handle handle = MakeDecompressor();
  ImageHeader header = ReadHeaderWith(handle.get(), bytes);

  Bitmap bitmap;
  bitmap.width = header.width;
  bitmap.height = header.height;
  bitmap.format = format;
  // TurboJPEG writes straight into this buffer, so it must have its full size beforehand: a 100x50
  // RGB24 picture needs 300 × 50 = 15000 bytes.
  bitmap.pixels.resize(bitmap.ExpectedSize());

  // Without STOPONWARNING a truncated stream "succeeds" with grey rows and only a warning code.
  int flags =
      TJFLAG_STOPONWARNING | (fast ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : TJFLAG_ACCURATEDCT);
  if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                    bitmap.pixels.data(), bitmap.width, static_cast<int>(bitmap.Stride()),
                    bitmap.height, TurboFormat(format), flags) != 0) {
    throw MediaError("JPEG decode failed: " + ErrorText(handle.get()) +
                     " (the data is truncated or corrupt; fetch the picture again)");
  }
  return bitmap;
}

std::vector<std::uint8_t> JpegCodec::Encode(std::span<const std::uint8_t> pixels, int width,
                                            int height, PixelFormat format, int quality) {
  if (width <= 0 || height <= 0 || width > Bitmap::MaxSide || height > Bitmap::MaxSide) {
    throw MediaError("JPEG encode refused: size " + std::to_string(width) + "x" +
                     std::to_string(height) + " is outside 1.." + std::to_string(Bitmap::MaxSide) +
                     " per side");
  }
  // Widened to size_t before multiplying, so the product isn't computed in int. For example, 10x10
  // needs 300 bytes as RGB24 and 400 as RGBA32.
  const std::size_t expected =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format);
  if (pixels.size() != expected) {
    throw MediaError("JPEG encode refused: " + std::to_string(pixels.size()) + " pixel bytes for " +
                     std::to_string(width) + "x" + std::to_string(height) + " " +
                     PixelFormatName(format) + ", which needs " + std::to_string(expected));
  }
  // An out-of-range quality is adjusted rather than refused: 0 becomes 1 and 150 becomes 100.
  quality = std::clamp(quality, 1, 100);

  Handle handle(tjInitCompress());
  if (!handle) {
    throw MediaError(std::string("JPEG encoder could not start: ") + tjGetErrorStr2(nullptr) +
                     " (the process may be out of memory)");
  }
  // tjBufSize is the worst case for any content, so NOREALLOC never runs short and we can write
  // straight into our own vector.
  std::vector<std::uint8_t> out(tjBufSize(width, height, TJSAMP_420));
  unsigned char* outData = out.data();
  // Goes in as the buffer's capacity and comes back as the number of JPEG bytes written.
  unsigned long outSize = static_cast<unsigned long>(out.size());
  int flags = TJFLAG_NOREALLOC | (quality <= 90 ? TJFLAG_FASTDCT : TJFLAG_ACCURATEDCT);
  // The 0 is the pitch, meaning rows without padding, which the byte count check above has
  // established.
  if (tjCompress2(handle.get(), pixels.data(), width, 0, height, TurboFormat(format), &outData,
                  &outSize, TJSAMP_420, quality, flags) != 0) {
    throw MediaError("JPEG encode failed: " + ErrorText(handle.get()));
  }
  // Cuts the worst-case buffer to the real length; without it the result would end in unused
  // bytes.
  out.resize(outSize);
  out.shrink_to_fit();
  return out;
}

std::vector<std::uint8_t> JpegCodec::Encode(const Bitmap& bitmap, int quality) {
  return Encode(bitmap.pixels, bitmap.width, bitmap.height, bitmap.format, quality);
}

}  // namespace Platform
