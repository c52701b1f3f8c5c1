#pragma once
// The SDL copies of the app's textures for one SDL_Renderer, uploaded on demand and kept while
// the texture lives, so frames that show the same pictures upload nothing.
//
// Entries are keyed by the texture's revision, which is unique across all textures and changes
// with every change of pixels: a stale entry can never be mistaken for a new picture, even when
// the allocator hands out the same address again. Stale entries (texture gone, or its pixels
// changed) are swept every few frames.
//
// Hazards handled here:
// - A texture whose CPU copy is released before it was ever drawn could not be uploaded later;
//   the cache listens for releases and uploads at that moment.
// - Scaling a large picture down to a thumbnail on every draw is most of a frame's cost with the
//   software renderer. Large pictures therefore get downscaled copies at upload time (halving
//   steps, each a box filter of the one above), made once: the CPU copy may be released right
//   after the upload. A draw uses the smallest copy still at least as large as the drawn size,
//   so pixels of a thumbnail differ a little from a scale of the full picture.
// - After SDL_RENDER_DEVICE_RESET every SDL texture is lost. Readable textures are uploaded again
//   on their next draw; for released ones the cache keeps its own pixel copy when the renderer can
//   lose its device (not for the software renderer, whose textures live in main memory anyway).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/media/Texture.h"

namespace Platform {

class TextureCache {
 public:
  // `keepReleasedPixels`: keep a CPU copy of textures whose own copy was released, so a device
  // reset can re-upload them.
  TextureCache(SDL_Renderer* renderer, bool keepReleasedPixels);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // One downscaled copy: `width` x `height` pixels standing for the whole picture.
  struct Level {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };

  struct Uploaded {
    SDL_Texture* texture = nullptr;
    // Every pixel is fully opaque (all RGB24 pictures, most JPEG card pictures): it may be drawn
    // without blending, which SDL's software renderer does several times faster.
    bool opaque = false;
    // Downscaled copies, largest first (halving steps); empty for small pictures. Valid until the
    // next Get, OnDeviceReset or EndFrame.
    const std::vector<Level>* levels = nullptr;
  };

  // Pictures at least this large on both sides get downscaled copies, down to this size.
  static constexpr int kLevelsFrom = 128;
  static constexpr int kSmallestLevel = 16;

  // The SDL texture for `texture`, uploading it when needed. Null when it cannot be drawn (its
  // pixels were released before this cache existed; logged once per picture).
  Uploaded Get(const std::shared_ptr<Texture>& texture);

  // Drops every SDL texture after the renderer lost them; pictures upload again when drawn next.
  void OnDeviceReset();
  // Ends a frame: resets the per-frame upload count and now and then sweeps stale entries.
  void EndFrame();

  int UploadsThisFrame() const { return uploadsThisFrame_; }
  std::uint64_t TotalUploads() const { return totalUploads_; }
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture> owner;  // set once the texture is drawn; empty for release-time uploads
    bool attached = false;
    SDL_Texture* sdl = nullptr;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA32;
    bool opaque = false;
    std::vector<std::uint8_t> reserve;  // pixels kept for a device reset of a released texture
    std::vector<Level> levels;
    bool warned = false;
  };

  SDL_Texture* Upload(Entry& entry, const std::uint8_t* pixels);
  void MakeLevels(Entry& entry, const std::uint8_t* pixels);
  static void DestroyTextures(Entry& entry);
  void OnRelease(const Texture& texture);
  void Sweep();

  SDL_Renderer* renderer_;
  bool keepReleasedPixels_;
  std::uint64_t listenerId_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
  int uploadsThisFrame_ = 0;
  std::uint64_t totalUploads_ = 0;
  int framesSinceSweep_ = 0;
};

}  // namespace Platform
