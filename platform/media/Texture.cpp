/*
 * Keeps a picture's pixels in CPU memory and gives each change of them a fresh process-wide
 * number. The constructor checks the size before it allocates; LoadImage replaces everything from
 * a decoded bitmap and SetPixels only the bytes, both drawing the new number once the contents are
 * in place. After ReleaseCpuCopy, reading, setting and encoding throw until a LoadImage succeeds.
 * The listeners told of a release sit in one table shared by all textures.
 */
#include "platform/media/Texture.h"

#include <atomic>
#include <map>

#include "platform/media/Bitmap.h"
#include "platform/media/JpegCodec.h"
#include "platform/media/MediaError.h"
#include "platform/media/PngCodec.h"

namespace Platform {
namespace {

// Counts up before returning, so the first number is 1 and 0, the default in a RendererSlot, never
// belongs to a texture.
std::uint64_t NextRevision() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

struct ReleaseListeners {
  std::uint64_t nextId = 1;
  // Ordered by id, and ids only grow, so walking the map calls listeners in the order they were
  // added.
  std::map<std::uint64_t, Texture::ReleaseListener> byId;
};

ReleaseListeners& Listeners() {
  static ReleaseListeners listeners;
  return listeners;
}

void CheckSize(int width, int height) {
  if (width < 1 || height < 1 || width > Bitmap::MaxSide || height > Bitmap::MaxSide) {
    throw MediaError("Texture size " + std::to_string(width) + "x" + std::to_string(height) +
                     " is outside 1.." + std::to_string(Bitmap::MaxSide) + " per side");
  }
}

// Both sides are widened before multiplying, so the product is not formed in int. A negative side
// would turn into a huge count here, hence CheckSize runs first.
std::size_t ByteCount(int width, int height, PixelFormat format) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format);
}

Bitmap DecodeFor(std::span<const std::uint8_t> bytes, PixelFormat current) {
  if (JpegCodec::HasSignature(bytes)) return JpegCodec::Decode(bytes, current);
  if (PngCodec::HasSignature(bytes)) {
    PixelFormat format = PngCodec::ReadHeader(bytes).hasAlpha ? PixelFormat::RGBA32 : current;
    return PngCodec::Decode(bytes, format);
  }
  throw MediaError("Image decode failed: the " + std::to_string(bytes.size()) +
                   " bytes are neither a JPEG nor a PNG image (check what the source sent)");
}

}  // namespace

Texture::Texture(int width_, int height_, PixelFormat format_)
    : width(width_), height(height_), format(format_), revision(NextRevision()) {
  CheckSize(width, height);
  pixels.assign(ByteCount(width, height, format), 0);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, PixelFormat format) {
  return std::make_shared<Texture>(width, height, format);
}

// The span looks straight into the vector: a later LoadImage or ReleaseCpuCopy leaves it dangling.
std::span<const std::uint8_t> Texture::Pixels() const {
  if (!readable) {
    throw MediaError(
        "Texture pixels are not readable: the CPU copy was released (read them before "
        "ReleaseCpuCopy, or load the picture again)");
  }
  return pixels;
}

void Texture::SetPixels(std::span<const std::uint8_t> bytes) {
  if (!readable) {
    throw MediaError(
        "Texture pixels cannot be set: the CPU copy was released (load the picture "
        "again instead)");
  }
  if (bytes.size() != pixels.size()) {
    throw MediaError("Texture pixels cannot be set: got " + std::to_string(bytes.size()) +
                     " bytes, a " + std::to_string(width) + "x" + std::to_string(height) + " " +
                     PixelFormatName(format) + " texture needs " + std::to_string(pixels.size()));
  }
  pixels.assign(bytes.begin(), bytes.end());
  revision = NextRevision();
}

bool Texture::LoadImage(std::span<const std::uint8_t> bytes, std::string* error) {
  // Decoding goes into a local bitmap, so a throw leaves every member as it was. Only MediaError
  // becomes a false return; other exceptions pass through.
  Bitmap bitmap;
  try {
    bitmap = DecodeFor(bytes, format);
  } catch (const MediaError& e) {
    if (error) *error = e.what();
    return false;
  }
  width = bitmap.width;
  height = bitmap.height;
  format = bitmap.format;
  pixels = std::move(bitmap.pixels);
  readable = true;
  compressed = false;
  revision = NextRevision();
  return true;
}

std::vector<std::uint8_t> Texture::EncodeToJpeg(int quality) const {
  if (!readable) {
    throw MediaError(
        "Texture cannot be encoded as JPEG: the CPU copy was released (encode before "
        "ReleaseCpuCopy)");
  }
  return JpegCodec::Encode(pixels, width, height, format, quality);
}

void Texture::Compress() {
  compressed = true;
}

void Texture::ReleaseCpuCopy() {
  if (!readable) return;
  // A copy, so listeners may add or remove listeners while they run.
  std::map<std::uint64_t, ReleaseListener> listeners = Listeners().byId;
  // Runs while readable is still true, so listeners can call Pixels(). One removed during the loop
  // is still called from the copy, and one added waits for the next release.
  for (auto& [id, listener] : listeners) listener(*this);
  readable = false;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(pixels);
}

std::uint64_t Texture::AddReleaseListener(ReleaseListener listener) {
  ReleaseListeners& all = Listeners();
  std::uint64_t id = all.nextId++;
  all.byId.emplace(id, std::move(listener));
  return id;
}

bool Texture::RemoveReleaseListener(std::uint64_t id) {
  return Listeners().byId.erase(id) != 0;
}

}  // namespace Platform
