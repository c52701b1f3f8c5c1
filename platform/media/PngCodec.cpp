/*
 * Converts between PNG bytes and tightly packed pixels through libpng's png_image, and writes PNG
 * files. Reading has two stages on one png_image: BeginRead parses the header and checks the size,
 * then Decode chooses the output format and finishes the read, while ReadHeader stops after the
 * first stage. Encoding fills in the same structure and writes to memory in a single pass.
 * WriteFile builds on Encode and touches the disk only once the bytes are complete.
 */
#include "platform/media/PngCodec.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/media/MediaError.h"

namespace Platform {
namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Frees libpng's state on every exit path; png_image_free is a no-op after finish_read succeeded.
struct ImageGuard {
  // Zeroed so that the destructor finds no libpng state to free when a read or write never began.
  // The version must be set before the first libpng call, which rejects a mismatch.
  png_image image{};
  ImageGuard() { image.version = PNG_IMAGE_VERSION; }
  ~ImageGuard() { png_image_free(&image); }
  // A copy would share libpng's internal pointer and free it twice.
  ImageGuard(const ImageGuard&) = delete;
  ImageGuard& operator=(const ImageGuard&) = delete;
};

std::string Message(const png_image& image) {
  return image.message[0] ? image.message : "unknown libpng error";
}

// On success the guard holds an open read with width, height and the file's own format filled in,
// ready for png_image_finish_read. On a throw the caller's guard cleans up.
void BeginRead(ImageGuard& guard, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw MediaError("PNG decode failed: the data is empty");
  if (!png_image_begin_read_from_memory(&guard.image, bytes.data(), bytes.size())) {
    throw MediaError("PNG decode failed: " + Message(guard.image) +
                     " (the data is not a readable PNG image; fetch it again)");
  }
  const png_uint_32 width = guard.image.width;
  const png_uint_32 height = guard.image.height;
  // Compared as unsigned, before any cast to int, so a huge claimed size can't turn negative and
  // slip past the limit.
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(Bitmap::MaxSide) ||
      height > static_cast<png_uint_32>(Bitmap::MaxSide)) {
    throw MediaError("PNG decode refused: the image claims " + std::to_string(width) + "x" +
                     std::to_string(height) + " pixels, outside 1.." +
                     std::to_string(Bitmap::MaxSide) + " per side");
  }
}

png_uint_32 PngFormat(PixelFormat format) {
  return format == PixelFormat::RGB24 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
}

}  // namespace

bool PngCodec::HasSignature(std::span<const std::uint8_t> bytes) {
  // The length test comes first, so memcmp never reads past the end of a short input.
  return bytes.size() >= sizeof Signature &&
         std::memcmp(bytes.data(), Signature, sizeof Signature) == 0;
}

ImageHeader PngCodec::ReadHeader(std::span<const std::uint8_t> bytes) {
  ImageGuard guard;
  BeginRead(guard, bytes);
  // The format still describes the file here, because only Decode overwrites it with the requested
  // one.
  return {static_cast<int>(guard.image.width), static_cast<int>(guard.image.height),
          (guard.image.format & PNG_FORMAT_FLAG_ALPHA) != 0};
}

Bitmap PngCodec::Decode(std::span<const std::uint8_t> bytes, PixelFormat format) {
  ImageGuard guard;
  BeginRead(guard, bytes);
  // Must be set between the two read stages: libpng converts to whatever format stands here when
  // the read finishes.
  guard.image.format = PngFormat(format);

  Bitmap bitmap;
  bitmap.width = static_cast<int>(guard.image.width);
  bitmap.height = static_cast<int>(guard.image.height);
  bitmap.format = format;
  // Zero-filled, so alpha dropped for RGB24 composites onto black (libpng composites onto the
  // buffer's contents when no background colour is given).
  bitmap.pixels.assign(bitmap.ExpectedSize(), 0);
  // The row stride of 0 means tightly packed, matching ExpectedSize. Only the error bit is tested,
  // so a picture that merely raised a warning is still returned.
  if (!png_image_finish_read(&guard.image, nullptr, bitmap.pixels.data(), 0, nullptr) ||
      (guard.image.warning_or_error & PNG_IMAGE_ERROR) != 0) {
    throw MediaError("PNG decode failed: " + Message(guard.image) +
                     " (the data is truncated or corrupt; fetch the picture again)");
  }
  return bitmap;
}

std::vector<std::uint8_t> PngCodec::Encode(std::span<const std::uint8_t> pixels, int width,
                                           int height, PixelFormat format, bool favourSpeed) {
  if (width <= 0 || height <= 0 || width > Bitmap::MaxSide || height > Bitmap::MaxSide) {
    throw MediaError("PNG encode refused: size " + std::to_string(width) + "x" +
                     std::to_string(height) + " is outside 1.." + std::to_string(Bitmap::MaxSide) +
                     " per side");
  }
  // libpng receives a pointer without a length, so a short buffer must be caught here. For
  // example, 20x10 in RGBA32 needs exactly 20 × 10 × 4 = 800 bytes.
  const std::size_t expected =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format);
  if (pixels.size() != expected) {
    throw MediaError("PNG encode refused: " + std::to_string(pixels.size()) + " pixel bytes for " +
                     std::to_string(width) + "x" + std::to_string(height) + " " +
                     PixelFormatName(format) + ", which needs " + std::to_string(expected));
  }
  ImageGuard guard;
  guard.image.width = static_cast<png_uint_32>(width);
  guard.image.height = static_cast<png_uint_32>(height);
  guard.image.format = PngFormat(format);
  if (favourSpeed) guard.image.flags |= PNG_IMAGE_FLAG_FAST;

  // Asking libpng for the exact size first would compress the whole image twice; the worst-case
  // size is only a little above the raw pixels, so write once into that and shrink.
  std::vector<std::uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(guard.image));
  // Passes the capacity in and receives the actual PNG length, which the resize below relies on.
  png_alloc_size_t size = out.size();
  if (!png_image_write_to_memory(&guard.image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
    throw MediaError("PNG encode failed: " + Message(guard.image));
  }
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

std::vector<std::uint8_t> PngCodec::Encode(const Bitmap& bitmap, bool favourSpeed) {
  return Encode(bitmap.pixels, bitmap.width, bitmap.height, bitmap.format, favourSpeed);
}

void PngCodec::WriteFile(const std::string& path, std::span<const std::uint8_t> rgba, int width,
                         int height) {
  // Encoding comes before opening, because opening truncates: if the size check or the encoder
  // throws, an existing file at the path stays as it was.
  std::vector<std::uint8_t> bytes = Encode(rgba, width, height, PixelFormat::RGBA32, true);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    throw MediaError("PNG file " + path + " could not be created: " + std::strerror(errno) +
                     " (check that the directory exists and is writable)");
  }
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so a full disk may show up only now. The stream keeps its
  // failed state, so the one test afterwards covers both write and close.
  out.close();
  if (!out) {
    throw MediaError("PNG file " + path + " could not be written completely: " +
                     std::strerror(errno) + " (the disk may be full)");
  }
}

}  // namespace Platform
