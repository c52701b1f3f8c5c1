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
//   the cache listens for releases and uploads at that moment. That copy is tied to the texture's
//   life like a drawn one (swept once the texture is gone), so pictures released and dropped
//   without ever being drawn (a long list's items far off screen) leave nothing behind.
// - A picture shown smaller than its pixels must be filtered, or thin strokes break up and edges
//   stair-step (SDL samples the nearest pixel unless told otherwise). Pictures of kLevelsFrom
//   pixels a side or more therefore get downscaled copies at upload time (halving steps, each an
//   area filter of the one above: a 2 x 2 mean, or for an odd side its exact area, so that every
//   copy covers the whole picture), made once: the CPU copy may be released right after the
//   upload. A draw uses a copy between kLeastShrink and 2.5 times as large as the drawn size where
//   there is one, with linear filtering for that last step (every texture of a picture is set to
//   linear scaling): a step of nearly 1 would blur like a second resampling, one of more than
//   about 2.5 skips source pixels.
// - Even from the nearest halving copy, SDL's scaling at every draw costs more than drawing the
//   thumbnail itself (several times more with the software renderer). A picture drawn at the same
//   whole-pixel size for kStableFrames frames in a row therefore gets one more copy at exactly that
//   size, rendered once into a target texture from that halving copy with linear filtering, and
//   drawn 1:1 from then on. A size that changes every frame (a tween scaling a card) makes no
//   copy; a picture drawn in a frame without one of its sizes loses that size's copy. A picture
//   may hold copies for kSizesPerPicture sizes at once (a thumbnail and the same card in a detail
//   window).
// - Memory: the copies of exactly drawn sizes share one budget, kExactCopyBudgetBytes; a copy that
//   would exceed it first evicts the copies drawn least recently (never one drawn in this frame:
//   when the frame's own copies fill the budget, further pictures draw from halving copies).
//   Pictures that are not drawn (scrolled out of view, culled) make no copies.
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
#include "platform/render/DrawList.h"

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

  // What to draw for a part of a picture shown at a given size (see ForSize).
  struct Drawable {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{0, 0, 0, 0};  // in `texture`'s own pixels
    bool opaque = false;
    // `source` has exactly the drawn whole-pixel size: copy it 1:1 onto those pixels.
    bool exact = false;
    // The pixels of an exact-size copy, when the cache keeps them (see KeepPixels).
    DrawList::Pixels pixels;
  };

  // Pictures at least this large on both sides get downscaled copies, down to this size.
  static constexpr int kLevelsFrom = 32;
  static constexpr int kSmallestLevel = 16;
  // The smallest shrink from a copy to the drawn size that is not taken as 1 (see above).
  static constexpr float kLeastShrink = 1.25f;
  // Frames in a row a picture must be drawn at one size before it gets a copy of that size.
  static constexpr int kStableFrames = 3;
  // Sizes one picture may keep copies of (and count frames for) at once.
  static constexpr int kSizesPerPicture = 4;
  // Bytes all copies of exactly drawn sizes may take together (four per pixel): some 340 of the
  // collection's thumbnails drawn 1:1 on the canvas, 900 in a 450 x 800 window.
  static constexpr std::size_t kExactCopyBudgetBytes = std::size_t(48) << 20;
  // Copies made in one frame at most, and the pixels they may have together: a screen full of new
  // thumbnails spreads them over a few frames.
  static constexpr int kMaxCopiesPerFrame = 64;
  static constexpr int kMaxCopyPixelsPerFrame = 1 << 20;

  // The SDL texture for `texture`, uploading it when needed. Null when it cannot be drawn (its
  // pixels were released before this cache existed; logged once per picture).
  Uploaded Get(const std::shared_ptr<Texture>& texture);

  // What to draw for `source` (texture pixels, inside the texture) of `texture` drawn over
  // `drawnW` x `drawnH` output pixels, which cover `pixelsW` x `pixelsH` whole pixels: its copy
  // at exactly that size when it has one (or the size has now been stable long enough to make
  // one), else the smallest downscaled copy at least as large, else the picture itself (both
  // linearly filtered when scaled). Uploads like Get; a null texture when it cannot be drawn.
  Drawable ForSize(const std::shared_ptr<Texture>& texture, const Rect& source, float drawnW,
                   float drawnH, int pixelsW, int pixelsH);

  // The bytes all exact-size copies may take together (kExactCopyBudgetBytes unless set).
  void SetExactCopyBudget(std::size_t bytes) { budget_ = bytes; }

  // Drops every SDL texture after the renderer lost them; pictures upload again when drawn next.
  void OnDeviceReset();
  // Ends a frame: resets the per-frame counts and now and then sweeps stale entries.
  void EndFrame();
  // Keeps the pixels of each exact-size copy in memory too (read back once, when it is made), for
  // a target the drawer writes into itself. The budget counts the textures alone, so the copies
  // then take up to twice its bytes.
  void KeepPixels(bool keep) { keepPixels_ = keep; }
  // While held, the SDL textures the cache lets go of are kept until ReleaseHeld: a frame's draw
  // list, sent after the walk that made it, may still draw them.
  void HoldReleased() { holding_ = true; }
  void ReleaseHeld();
  // Counts every SDL texture made, changed or destroyed: while it stands still, a texture pointer
  // seen twice is the same picture.
  std::uint64_t Changes() const { return changes_; }

  int UploadsThisFrame() const { return uploadsThisFrame_; }
  std::uint64_t TotalUploads() const { return totalUploads_; }
  std::size_t EntryCount() const { return entries_.size(); }
  int ExactCopiesThisFrame() const { return exactCopiesThisFrame_; }
  int ExactDrawsThisFrame() const { return exactDrawsThisFrame_; }
  int ExactCopiesHeld() const { return exactCopiesHeld_; }
  std::size_t ExactCopyBytes() const { return exactCopyBytes_; }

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
  // One size a picture is drawn at: the frames it has held, and its copy once made.
  struct Sized {
    SizeKey key;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> pixels;  // with KeepPixels
    std::size_t bytes = 0;              // what the copy's texture takes of the budget
    std::uint64_t lastFrame = 0;  // 0: the slot is free
    int frames = 0;
  };
  struct Entry {
    // What every draw reads comes first, so that it shares a cache line or two.
    SDL_Texture* sdl = nullptr;
    bool opaque = false;
    bool attached = false;
    bool warned = false;
    PixelFormat format = PixelFormat::RGBA32;
    int width = 0;
    int height = 0;
    // The last frame the picture was drawn at a size it keeps copies for.
    std::uint64_t sizedFrame = 0;
    Sized sizes[kSizesPerPicture];
    std::vector<Level> levels;
    std::weak_ptr<const Texture> owner;  // set once the texture is drawn or released
    std::vector<std::uint8_t> reserve;  // pixels kept for a device reset of a released texture
  };

  Entry* Find(const std::shared_ptr<Texture>& texture);
  SDL_Texture* Upload(Entry& entry, const std::uint8_t* pixels);
  void MakeLevels(Entry& entry, const std::uint8_t* pixels);
  // The slot for `key` of `entry` drawn in this frame (counting its frames), or null when every
  // slot is taken by a size drawn in this frame too.
  Sized* SizeSlot(Entry& entry, const SizeKey& key);
  bool MakeExact(Sized& slot, SDL_Texture* from, const SDL_Rect& source);
  // Makes room for `bytes` more in the budget, evicting copies not drawn in this frame, least
  // recently drawn first. False when the copies drawn in this frame leave no room.
  bool MakeRoom(std::size_t bytes);
  void DropExact(Sized& slot);
  void DropSizes(Entry& entry);
  void DestroyTextures(Entry& entry);
  // Destroys `texture`, or holds it until ReleaseHeld.
  void Destroy(SDL_Texture* texture);
  void OnRelease(const Texture& texture);
  void Sweep();

  SDL_Renderer* renderer_;
  bool keepReleasedPixels_;
  bool targets_;  // the renderer can draw into textures (how exact-size copies are made)
  std::uint64_t id_;
  std::uint64_t listenerId_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
  // Entries drawn at a copied size in this frame: their sizes not drawn are dropped at its end.
  std::vector<Entry*> sizedThisFrame_;
  int uploadsThisFrame_ = 0;
  std::uint64_t totalUploads_ = 0;
  std::uint64_t changes_ = 0;
  bool holding_ = false;
  bool keepPixels_ = false;
  std::vector<SDL_Texture*> held_;
  std::vector<std::vector<std::uint32_t>> heldPixels_;
  int framesSinceSweep_ = 0;
  std::uint64_t frame_ = 1;
  int exactCopiesThisFrame_ = 0;
  int exactCopyPixelsThisFrame_ = 0;
  int exactDrawsThisFrame_ = 0;
  int exactCopiesHeld_ = 0;
  std::size_t exactCopyBytes_ = 0;
  std::size_t budget_ = kExactCopyBudgetBytes;
};

}  // namespace Platform
