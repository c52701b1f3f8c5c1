#pragma once
// A picture held by the app: size, pixel format and, while readable, the pixel bytes on the CPU.
// Textures are shared (std::shared_ptr) between widgets, sprites and caches, and live on the main
// thread; nothing here is locked.
//
// State the renderer must respect:
// - Revision() changes whenever the pixels change (creation, LoadImage, SetPixels). Revisions come
//   from one process-wide counter, so no two textures, and no texture before and after a change,
//   ever share one. A renderer keys its uploaded copies by texture identity + revision; a stale key
//   can never match a reused address.
// - Compress() only records that the texture was compressed: there is no GPU format here, the
//   pixels stay as they are and the revision does not change.
// - ReleaseCpuCopy() drops the pixels (keeping size, format and revision); afterwards the texture
//   is not readable, Pixels() and EncodeToJpeg() throw, and nobody can upload it any more. The
//   hazard: a texture that is decoded and released in the same call, before any frame was drawn
//   (the usual path for pictures shown but never read back), would never reach the screen. So every
//   release first tells the release listeners, with the pixels still present, and a renderer
//   registers one to upload (or keep its own copy for a device reset) at that moment.
// - A renderer that uploads at a release keeps its copy only as long as the texture lives, which
//   it learns through weak_from_this(): a texture not held by a std::shared_ptr can never be
//   drawn, so no renderer keeps a copy of it.
// - CacheSlot() is scratch space for one renderer's texture cache (it remembers its entry there to
//   save a lookup per draw). Only the cache whose id is in it may use the rest; see TextureCache.
// - LoadImage() replaces everything: size, pixels, format where the picture needs it; the texture
//   is readable and uncompressed again. A failed decode changes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/PixelFormat.h"

namespace Platform {

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  using ReleaseListener = std::function<void(const Texture&)>;

  // A texture of the size, every byte zero (black; transparent for RGBA32). Throws MediaError for
  // a side outside 1..Bitmap::MaxSide.
  Texture(int width, int height, PixelFormat format = PixelFormat::RGBA32);
  static std::shared_ptr<Texture> Create(int width, int height,
                                         PixelFormat format = PixelFormat::RGBA32);

  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width; }
  int Height() const { return height; }
  PixelFormat Format() const { return format; }
  bool IsReadable() const { return readable; }
  bool IsCompressed() const { return compressed; }
  std::uint64_t Revision() const { return revision; }

  // Rows top to bottom, tightly packed. Throws MediaError when the CPU copy was released.
  std::span<const std::uint8_t> Pixels() const;
  // Replaces the pixels with bytes of the same size and format. Throws MediaError when the size
  // does not match or the CPU copy was released.
  void SetPixels(std::span<const std::uint8_t> pixels);

  // Decodes JPEG or PNG bytes (told apart by their signature) into this texture and takes the
  // picture's size. A JPEG keeps the texture's format; a PNG with transparency makes it RGBA32,
  // one without keeps it. Returns false, with the reason in `error` when given, for anything that
  // is not a complete JPEG or PNG; the texture is then unchanged.
  bool LoadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

  // JPEG bytes of the current pixels at `quality` (1..100), 4:2:0. Throws MediaError when the CPU
  // copy was released.
  std::vector<std::uint8_t> EncodeToJpeg(int quality = 75) const;

  void Compress();
  void ReleaseCpuCopy();

  // Listeners hear each release of a readable texture just before its pixels are dropped, in the
  // order added. Returns an id for RemoveReleaseListener.
  static std::uint64_t AddReleaseListener(ReleaseListener listener);
  static bool RemoveReleaseListener(std::uint64_t id);

  // Where a renderer's texture cache keeps its entry for this texture. `cache` is the id of the
  // cache that wrote it (ids are never reused; 0 is none) and `revision` the revision it was
  // written for: a slot of a cache that is gone, of another renderer or of old pixels matches
  // nothing.
  struct RendererSlot {
    std::uint64_t cache = 0;
    std::uint64_t revision = 0;
    void* entry = nullptr;
  };
  RendererSlot& CacheSlot() const { return slot; }

 private:
  int width;
  int height;
  PixelFormat format;
  bool readable = true;
  bool compressed = false;
  std::uint64_t revision;
  // Next to the size and revision, which a draw reads too: one cache line for all of them.
  mutable RendererSlot slot;
  std::vector<std::uint8_t> pixels;
};

}  // namespace Platform
