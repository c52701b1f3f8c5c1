#pragma once
// The SDL copies of the app's textures for one SDL_Renderer, uploaded on demand and kept while
// the texture lives, so frames that show the same pictures upload nothing.
//
// Entries are keyed by the texture's revision, which is unique across all textures and changes
// with every change of pixels: a stale entry can never be mistaken for a new picture, even when
// the allocator hands out the same address again. Stale entries (texture gone, or its pixels
// changed) are swept every few frames. Each texture's slot (Texture::CacheSlot) remembers its
// entry for this cache, checked against the cache's id and the revision, so a draw of a known
// picture costs no lookup.
//
// Hazards handled here:
// - A texture whose CPU copy is released before it was ever drawn could not be uploaded later;
//   the cache listens for releases and uploads at that moment.
// - Scaling a large picture down to a thumbnail on every draw is most of a frame's cost with the
//   software renderer. Large pictures therefore get downscaled copies at upload time (halving
//   steps, each a box filter of the one above), made once: the CPU copy may be released right
//   after the upload. A draw uses the smallest copy still at least as large as the drawn size,
//   so pixels of a thumbnail differ a little from a scale of the full picture.
// - Even from the nearest halving copy, SDL's scaling at every draw costs more than drawing the
//   thumbnail itself. A picture drawn at the same whole-pixel size for kStableFrames frames in a
//   row therefore gets one more copy at exactly that size (an area filter of the nearest small
//   halving copy, whose pixels the cache keeps on the CPU for this), drawn 1:1 from then on.
//   A size that changes every frame (a tween scaling a card) makes no copy; a new size drops the
//   old copy. Memory stays bounded per picture: the small copies kept on the CPU and the one
//   exact copy are each at most kKeptLevelPixels pixels.
// - After SDL_RENDER_DEVICE_RESET every SDL texture is lost. Readable textures are uploaded again
//   on their next draw; for released ones the cache keeps its own pixel copy when the renderer can
//   lose its device (not for the software renderer, whose textures live in main memory anyway).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Geometry.h"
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
    // The same pixels on the CPU, kept for small levels only (the source of exact-size copies).
    std::vector<std::uint8_t> pixels;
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

  // What to draw for a part of a picture shown at a given size (see ForSize).
  struct Drawable {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{0, 0, 0, 0};  // in `texture`'s own pixels
    bool opaque = false;
    // `source` has exactly the drawn whole-pixel size: copy it 1:1 onto those pixels.
    bool exact = false;
    // For a texture only the cache's caller sets modes on (an exact-size copy): where the caller
    // records the colour, alpha and blend mode it set last, so it can skip setting them again.
    // Null for shared textures. Zero means nothing set yet.
    std::uint64_t* appliedMods = nullptr;
  };

  // Pictures at least this large on both sides get downscaled copies, down to this size.
  static constexpr int kLevelsFrom = 128;
  static constexpr int kSmallestLevel = 16;
  // Levels of at most this many pixels keep their pixels on the CPU; exact-size copies are made
  // from them, so they are never larger either.
  static constexpr int kKeptLevelPixels = 128 * 128;
  // Frames in a row a picture must be drawn at one size before it gets a copy of that size.
  static constexpr int kStableFrames = 3;
  // Exact-size copies made in one frame at most: a screen full of new thumbnails spreads them over
  // a few frames (a card thumbnail's copy takes some 30-60 us on the machines measured).
  static constexpr int kMaxCopiesPerFrame = 64;

  // The SDL texture for `texture`, uploading it when needed. Null when it cannot be drawn (its
  // pixels were released before this cache existed; logged once per picture).
  Uploaded Get(const std::shared_ptr<Texture>& texture);

  // What to draw for `source` (texture pixels, inside the texture) of `texture` drawn over
  // `drawnW` x `drawnH` output pixels, which cover `pixelsW` x `pixelsH` whole pixels: its copy
  // at exactly that size when it has one (or the size has now been stable long enough to make
  // one), else the smallest downscaled copy at least as large, else the picture itself. Uploads
  // like Get; a null texture when it cannot be drawn.
  Drawable ForSize(const std::shared_ptr<Texture>& texture, const Rect& source, float drawnW,
                   float drawnH, int pixelsW, int pixelsH);

  // Drops every SDL texture after the renderer lost them; pictures upload again when drawn next.
  void OnDeviceReset();
  // Ends a frame: resets the per-frame counts and now and then sweeps stale entries.
  void EndFrame();

  int UploadsThisFrame() const { return uploadsThisFrame_; }
  std::uint64_t TotalUploads() const { return totalUploads_; }
  std::size_t EntryCount() const { return entries_.size(); }
  int ExactCopiesThisFrame() const { return exactCopiesThisFrame_; }
  int ExactDrawsThisFrame() const { return exactDrawsThisFrame_; }
  int ExactCopiesHeld() const { return exactCopiesHeld_; }

 private:
  // Part of a picture at a whole-pixel size: what an exact-size copy stands for.
  struct SizeKey {
    SDL_Rect source{0, 0, 0, 0};
    int width = 0;
    int height = 0;
    bool operator==(const SizeKey& o) const {
      return source.x == o.source.x && source.y == o.source.y && source.w == o.source.w &&
             source.h == o.source.h && width == o.width && height == o.height;
    }
  };
  struct Entry {
    // What every draw reads comes first, so that it shares a cache line or two.
    SDL_Texture* sdl = nullptr;
    SDL_Texture* exact = nullptr;  // the exact-size copy, if any
    SizeKey exactKey;
    // The colour, alpha and blend mode last set on `exact` (see Drawable::appliedMods).
    std::uint64_t exactMods = 0;
    bool opaque = false;
    bool attached = false;
    bool warned = false;
    PixelFormat format = PixelFormat::RGBA32;
    int width = 0;
    int height = 0;
    std::vector<Level> levels;
    // The size drawn in the last frames, with the last frame and how many frames in a row.
    SizeKey wanted;
    std::uint64_t wantedFrame = 0;
    int wantedFrames = 0;
    std::weak_ptr<Texture> owner;  // set once the texture is drawn; empty for release-time uploads
    std::vector<std::uint8_t> reserve;  // pixels kept for a device reset of a released texture
  };

  Entry* Find(const std::shared_ptr<Texture>& texture);
  SDL_Texture* Upload(Entry& entry, const std::uint8_t* pixels);
  void MakeLevels(Entry& entry, const std::uint8_t* pixels);
  bool MakeExact(Entry& entry, const Level& from, const Rect& source, const SizeKey& key);
  void DropExact(Entry& entry);
  void DestroyTextures(Entry& entry);
  void OnRelease(const Texture& texture);
  void Sweep();

  SDL_Renderer* renderer_;
  bool keepReleasedPixels_;
  std::uint64_t id_;
  std::uint64_t listenerId_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
  int uploadsThisFrame_ = 0;
  std::uint64_t totalUploads_ = 0;
  int framesSinceSweep_ = 0;
  std::uint64_t frame_ = 1;
  int exactCopiesThisFrame_ = 0;
  int exactDrawsThisFrame_ = 0;
  int exactCopiesHeld_ = 0;
};

}  // namespace Platform
