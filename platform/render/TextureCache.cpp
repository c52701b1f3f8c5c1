/*
 * Turns pictures into SDL textures the first time they are drawn and picks, for every draw, the
 * copy that shrinks best to the wanted size. Get and ForSize both go through Find, which uploads
 * through Upload and MakeLevels when an entry has no texture; ForSize then counts steady frames in
 * SizeSlot and may render a copy in MakeExact, after MakeRoom has freed budget. Textures an entry
 * gives up pass through Destroy, so they can be held while a draw list still names them. EndFrame
 * has to run once per frame, because frame_ drives the frame counting, the protection from
 * eviction and the sweep.
 */
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/AreaScale.h"
#include "platform/render/PixelRound.h"

namespace Platform {
namespace {
constexpr int kSweepEveryFrames = 30;

// The first id is 1, so 0 never names a cache. The counter is atomic, so caches made on different
// threads still get different ids.
std::uint64_t NextCacheId() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// RGBA32 is SDL's name for the bytes R, G, B, A in memory order on either endianness, which
// matches the byte-wise writes in Halve.
Uint32 SdlFormat(PixelFormat format) {
  return format == PixelFormat::RGB24 ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32;
}

// Halves a picture of `w` x `h` pixels of `bpp` bytes (RGB or RGBA) into RGBA, (w + 1) / 2 x
// (h + 1) / 2 pixels covering it whole: each pixel the mean of four when both sides are even, else
// the area filter.
std::vector<std::uint8_t> Halve(const std::uint8_t* src, int w, int h, int bpp, int& outW,
                                int& outH) {
  // Rounds up so that an odd last column is still covered: 5 x 4 becomes 3 x 2.
  outW = std::max(1, (w + 1) / 2);
  outH = std::max(1, (h + 1) / 2);
  // With an odd side the output pixels no longer match pairs of source pixels: 5 columns into 3
  // give each about 1.67 columns, which needs area weights.
  if (w % 2 != 0 || h % 2 != 0) {
    std::vector<std::uint8_t> out =
        AreaScale(src, w, h, bpp, Rect{0, 0, float(w), float(h)}, outW, outH);
    if (bpp == 4) return out;
    // Filled with 255 first, so the loop copies just the three colours and alpha is already
    // opaque.
    std::vector<std::uint8_t> rgba(std::size_t(outW) * std::size_t(outH) * 4, 255);
    for (std::size_t i = 0, j = 0; i < out.size(); i += 3, j += 4) {
      rgba[j] = out[i], rgba[j + 1] = out[i + 1], rgba[j + 2] = out[i + 2];
    }
    return rgba;
  }
  std::vector<std::uint8_t> out(std::size_t(outW) * std::size_t(outH) * 4);
  const std::size_t srcPitch = std::size_t(w) * std::size_t(bpp);
  const std::size_t step = std::size_t(bpp);
  for (int y = 0; y < outH; ++y) {
    const std::uint8_t* row0 = src + std::size_t(std::min(2 * y, h - 1)) * srcPitch;
    const std::uint8_t* row1 = src + std::size_t(std::min(2 * y + 1, h - 1)) * srcPitch;
    std::uint8_t* dst = out.data() + std::size_t(y) * std::size_t(outW) * 4;
    for (int x = 0; x < outW; ++x, dst += 4) {
      const std::size_t x0 = std::size_t(std::min(2 * x, w - 1)) * step;
      const std::size_t x1 = std::size_t(std::min(2 * x + 1, w - 1)) * step;
      for (std::size_t c = 0; c < step; ++c) {
        // Adding 2 rounds to the nearest value: 1, 2, 2, 2 sum to 7, and 9 / 4 gives 2 where plain
        // division would give 1. Four times 255 gives 1022 / 4 = 255, so the byte cannot overflow.
        const unsigned sum = unsigned(row0[x0 + c]) + row0[x1 + c] + row1[x0 + c] + row1[x1 + c];
        dst[c] = std::uint8_t((sum + 2) / 4);
      }
      if (bpp == 3) dst[3] = 255;
    }
  }
  return out;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool keepReleasedPixels)
    : renderer_(renderer),
      keepReleasedPixels_(keepReleasedPixels),
      targets_(SDL_RenderTargetSupported(renderer) == SDL_TRUE),
      id_(NextCacheId()) {
  // The callback captures `this`, so the destructor removes it before anything else is torn down.
  listenerId_ = Texture::AddReleaseListener([this](const Texture& t) { OnRelease(t); });
}

// DestroyTextures may still put textures on the held list, so ReleaseHeld comes last. SDL frees a
// renderer's textures along with it, so the cache must be destroyed before the renderer.
TextureCache::~TextureCache() {
  Texture::RemoveReleaseListener(listenerId_);
  for (auto& [rev, e] : entries_) DestroyTextures(e);
  ReleaseHeld();
}

void TextureCache::Destroy(SDL_Texture* texture) {
  if (!texture) return;
  // Counted when the cache lets go of the texture, held or not; ReleaseHeld does not count it a
  // second time.
  ++changes_;
  if (holding_) {
    held_.push_back(texture);
  } else {
    SDL_DestroyTexture(texture);
  }
}

// Also ends the holding, so HoldReleased must be called again for the next draw list. Call this
// once the list that may use the held textures has been sent.
void TextureCache::ReleaseHeld() {
  holding_ = false;
  for (SDL_Texture* t : held_) SDL_DestroyTexture(t);
  held_.clear();
  heldPixels_.clear();
}

// The entry itself stays, with its size, format and reserve pixels. The null `sdl` is what makes
// Find upload it again at the next draw.
void TextureCache::DestroyTextures(Entry& entry) {
  Destroy(entry.sdl);
  entry.sdl = nullptr;
  for (Level& level : entry.levels) Destroy(level.texture);
  entry.levels.clear();
  DropSizes(entry);
}

// Does nothing for a slot without a copy, so the count and the budget bytes go down once per copy.
// The key and frame count are left alone; callers that want a free slot reset it themselves.
void TextureCache::DropExact(Sized& slot) {
  if (!slot.texture) return;
  Destroy(slot.texture);
  slot.texture = nullptr;
  // Moving the vector keeps its buffer at the same address, so a pixel pointer ForSize has already
  // handed out stays valid until ReleaseHeld.
  if (holding_ && !slot.pixels.empty()) heldPixels_.push_back(std::move(slot.pixels));
  slot.pixels = {};
  --exactCopiesHeld_;
  exactCopyBytes_ -= slot.bytes;
  slot.bytes = 0;
}

void TextureCache::DropSizes(Entry& entry) {
  for (Sized& slot : entry.sizes) {
    DropExact(slot);
    slot = {};
  }
}

// Each level is halved from the one before it, not from the full picture, so the work shrinks at
// each step.
void TextureCache::MakeLevels(Entry& entry, const std::uint8_t* pixels) {
  for (Level& level : entry.levels) Destroy(level.texture);
  entry.levels.clear();
  if (entry.width < kLevelsFrom || entry.height < kLevelsFrom) return;
  int bpp = int(BytesPerPixel(entry.format));
  std::vector<std::uint8_t> current;
  const std::uint8_t* source = pixels;
  int w = entry.width, h = entry.height;
  // Both halves must reach kSmallestLevel: 200 x 100 gives 100 x 50 and 50 x 25, then stops
  // because 25 / 2 is 12.
  while (w / 2 >= kSmallestLevel && h / 2 >= kSmallestLevel) {
    int nw = 0, nh = 0;
    std::vector<std::uint8_t> next = Halve(source, w, h, bpp, nw, nh);
    // RGBA whatever the picture's format: SDL filters four-byte pixels directly.
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, nw, nh);
    if (!t) break;  // the full picture still draws; only slower
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_UpdateTexture(t, nullptr, next.data(), nw * 4);
    ++changes_;
    entry.levels.push_back({t, nw, nh});
    // `current` owns the pixels `source` points to, so both change together, after the old source
    // has been read. Halve returns RGBA, hence 4 bytes per pixel from here on even for an RGB
    // picture.
    current = std::move(next);
    source = current.data();
    bpp = 4;
    w = nw;
    h = nh;
  }
}

SDL_Texture* TextureCache::Upload(Entry& entry, const std::uint8_t* pixels) {
  if (!entry.sdl) {
    entry.sdl = SDL_CreateTexture(renderer_, SdlFormat(entry.format), SDL_TEXTUREACCESS_STATIC,
                                  entry.width, entry.height);
    if (!entry.sdl) {
      // Just the message is limited to once per entry; the creation is tried again at later draws.
      if (!entry.warned) {
        Log::Error("render: cannot create a " + std::to_string(entry.width) + "x" +
                   std::to_string(entry.height) + " texture: " + SDL_GetError() +
                   " (the picture is not drawn)");
        entry.warned = true;
      }
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.sdl, SDL_ScaleModeLinear);
  }
  int pitch = entry.width * int(BytesPerPixel(entry.format));
  entry.opaque = entry.format == PixelFormat::RGB24;
  if (!entry.opaque) {
    const std::size_t count = std::size_t(entry.width) * std::size_t(entry.height) * 4;
    // ANDs all alpha bytes together: the result is 255 when every one is 255, and a single 254
    // already clears a bit.
    std::uint8_t all = 255;
    for (std::size_t i = 3; i < count; i += 4) all &= pixels[i];
    entry.opaque = all == 255;
  }
  ++changes_;
  if (SDL_UpdateTexture(entry.sdl, nullptr, pixels, pitch) != 0) {
    Log::Error(std::string("render: texture upload failed: ") + SDL_GetError());
  }
  MakeLevels(entry, pixels);
  // Exact-size copies were rendered from the earlier texture contents, so they go, and their frame
  // counts start over.
  DropSizes(entry);
  ++uploadsThisFrame_;
  ++totalUploads_;
  return entry.sdl;
}

// Tries the texture's own slot first, then the map, then an upload. A slot that matches but has no
// SDL texture, as after a device reset, falls through to the upload.
TextureCache::Entry* TextureCache::Find(const std::shared_ptr<Texture>& texture) {
  Texture::RendererSlot& slot = texture->CacheSlot();
  // The slot is only written below, for an entry attached to this texture at this revision; such
  // an entry is never swept while the texture lives with that revision.
  if (slot.cache == id_ && slot.revision == texture->Revision()) {
    auto* e = static_cast<Entry*>(slot.entry);
    if (e->sdl) return e;
  }
  // An unordered_map does not move its elements when it grows, so the entry's address can be kept
  // in the texture's slot and in sizedThisFrame_.
  auto [it, inserted] = entries_.try_emplace(texture->Revision());
  Entry& e = it->second;
  if (!e.attached) {
    e.owner = texture;
    e.attached = true;
  }
  slot = {id_, texture->Revision(), &e};
  if (e.sdl) return &e;
  if (inserted) {
    e.width = texture->Width();
    e.height = texture->Height();
    e.format = texture->Format();
  }
  // The texture's own pixels come first; the reserve OnRelease saved serves a released picture
  // whose SDL texture was lost.
  if (texture->IsReadable()) {
    Upload(e, texture->Pixels().data());
  } else if (!e.reserve.empty()) {
    Upload(e, e.reserve.data());
  } else if (!e.warned) {
    Log::Warning("render: a " + std::to_string(e.width) + "x" + std::to_string(e.height) +
                 " texture had its pixels released before it could be uploaded; it is not drawn "
                 "(create the renderer before releasing textures)");
    e.warned = true;
  }
  return e.sdl ? &e : nullptr;
}

TextureCache::Uploaded TextureCache::Get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return {};
  Entry* e = Find(texture);
  if (!e) return {};
  return {e->sdl, e->opaque, &e->levels};
}

// Picks a source from the picture and its halving copies, then tries to replace it with a copy of
// exactly the drawn size. Whenever that second step fails, the first pick is returned.
TextureCache::Drawable TextureCache::ForSize(const std::shared_ptr<Texture>& texture,
                                             const Rect& source, float drawnW, float drawnH,
                                             int pixelsW, int pixelsH) {
  if (!texture) return {};
  Entry* found = Find(texture);
  if (!found) return {};
  Entry& e = *found;
  // Rounds to whole pixels and keeps at least one inside the image: in a width of 100, x = 99.6
  // rounds to 100, is clamped to 99 and leaves a width of 1.
  auto whole = [](const Rect& r, int w, int h) {
    const int x = std::clamp(RoundToInt(r.x), 0, w - 1), y = std::clamp(RoundToInt(r.y), 0, h - 1);
    return SDL_Rect{x, y, std::clamp(RoundToInt(r.w), 1, w - x), std::clamp(RoundToInt(r.h), 1, h - y)};
  };
  // The copy to draw from: the smallest one at least as large as the drawing (the picture itself
  // when no copy is), or the one above it when that one is less than kLeastShrink larger.
  const SDL_Rect full = whole(source, e.width, e.height);
  Drawable pick{e.sdl, full, e.opaque, false, {}};
  Drawable above = pick;
  const float wantW = std::max(drawnW, float(pixelsW)), wantH = std::max(drawnH, float(pixelsH));
  const float fullW = float(e.width), fullH = float(e.height);
  // Levels run from large to small, so the first one too small ends the search, and `above` trails
  // one step behind `pick`. The ratios are taken per side because sizes round up: 25 halves to 13,
  // which is 0.52.
  for (const Level& level : e.levels) {
    const float kx = float(level.width) / fullW, ky = float(level.height) / fullH;
    if (source.w * kx < wantW || source.h * ky < wantH) break;
    above = pick;
    pick.texture = level.texture;
    pick.source = whole(Rect{source.x * kx, source.y * ky, source.w * kx, source.h * ky},
                        level.width, level.height);
  }
  // For a 200 x 200 picture drawn at 45 x 45, the 50 pixel level is picked, but 50 is below 45 *
  // 1.25 = 56.25, so the 100 pixel level is used. At exactly 50 x 50 the level stays, since it is
  // copied 1:1.
  if (pick.texture != e.sdl && (float(pick.source.w) < wantW * kLeastShrink ||
                                float(pick.source.h) < wantH * kLeastShrink) &&
      !(pick.source.w == pixelsW && pick.source.h == pixelsH)) {
    pick = above;
  }
  if (pick.source.w == pixelsW && pick.source.h == pixelsH) {
    pick.exact = true;  // the picture, or a halving copy, has the drawn size already
    return pick;
  }
  // Only a shrinking gets a copy of its own: one of an enlarged picture would only take memory.
  if (!targets_ || pixelsW < 1 || pixelsH < 1 || pixelsW > pick.source.w ||
      pixelsH > pick.source.h) {
    return pick;
  }
  // The key holds the source in the full picture's pixels, so it does not depend on which level
  // was picked. This call also marks the slot as drawn, so it must happen even when the copy
  // already exists.
  Sized* slot = SizeSlot(e, SizeKey{full, pixelsW, pixelsH});
  if (!slot) return pick;
  const int pixels = pixelsW * pixelsH;
  // The first copy of a frame ignores the pixel limit; otherwise one of 2000 x 1000, above 1 << 20
  // pixels by itself, could never be made.
  const bool roomThisFrame =
      exactCopiesThisFrame_ == 0 || (exactCopiesThisFrame_ < kMaxCopiesPerFrame &&
                                     exactCopyPixelsThisFrame_ + pixels <= kMaxCopyPixelsPerFrame);
  // A size first drawn in frame 10 and again in 11 and 12 reaches kStableFrames in frame 12 and
  // gets its copy in that draw.
  if (slot->texture ||
      (slot->frames >= kStableFrames && roomThisFrame && MakeExact(*slot, pick.texture, pick.source))) {
    ++exactDrawsThisFrame_;
    DrawList::Pixels kept;
    if (!slot->pixels.empty()) kept = {slot->pixels.data(), pixelsW, pixelsH, pixelsW};
    return {slot->texture, {0, 0, pixelsW, pixelsH}, e.opaque, true, kept};
  }
  return pick;
}

TextureCache::Sized* TextureCache::SizeSlot(Entry& entry, const SizeKey& key) {
  // Registers the entry once per frame for EndFrame, however many sizes it is drawn at. frame_
  // starts at 1, so the initial 0 means not yet drawn.
  if (entry.sizedFrame != frame_) {
    entry.sizedFrame = frame_;
    sizedThisFrame_.push_back(&entry);
  }
  Sized* spare = nullptr;
  for (Sized& slot : entry.sizes) {
    if (slot.lastFrame != 0 && slot.key == key) {
      // A second draw in the same frame matches neither branch, so it does not count as another
      // frame.
      if (slot.lastFrame + 1 == frame_) {
        ++slot.frames;
      } else if (slot.lastFrame != frame_) {
        slot.frames = 1;  // not drawn in between: start counting again
      }
      slot.lastFrame = frame_;
      return &slot;
    }
    // A free slot first, else the one drawn least recently, never one drawn in this frame.
    if (slot.lastFrame == frame_) continue;
    // A free slot has lastFrame 0 and, once chosen, is not replaced. With last frames 7, 0 and 5
    // in frame 8, the choice moves from the first to the second and stays there.
    if (!spare || (spare->lastFrame != 0 && slot.lastFrame < spare->lastFrame)) spare = &slot;
  }
  if (!spare) return nullptr;
  // Overwriting the slot directly would leak its texture and leave its bytes counted in the
  // budget.
  DropExact(*spare);
  *spare = Sized{key, nullptr, {}, 0, frame_, 1};
  return spare;
}

bool TextureCache::MakeRoom(std::size_t bytes) {
  // Refuses first, so a copy that can never fit does not evict all the others for nothing.
  if (bytes > budget_) return false;
  while (exactCopyBytes_ + bytes > budget_) {
    Sized* oldest = nullptr;
    for (auto& [rev, e] : entries_) {
      for (Sized& slot : e.sizes) {
        // Copies drawn in this frame have already been handed out by ForSize, so they must survive
        // until it ends.
        if (slot.texture && slot.lastFrame != frame_ &&
            (!oldest || slot.lastFrame < oldest->lastFrame)) {
          oldest = &slot;
        }
      }
    }
    if (!oldest) return false;
    DropExact(*oldest);  // drawn again for a few frames, it is copied again
  }
  return true;
}

// The slot comes from SizeSlot and so carries this frame's number, which keeps MakeRoom from
// evicting it. On failure the slot gets no copy, and a later draw may try again.
bool TextureCache::MakeExact(Sized& slot, SDL_Texture* from,
                             const SDL_Rect& source) {
  const int w = slot.key.width, h = slot.key.height;
  const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
  if (!MakeRoom(bytes)) return false;
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return false;  // drawn from a halving copy instead; only slower
  // Rendered once from the halving copy (at most 2.5 times as large), linearly filtered; the pixels
  // replace the target's as they are, alpha included.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, t) != 0) {
    SDL_DestroyTexture(t);
    return false;
  }
  // Blending would mix the picture with the new target's undefined contents, and a tint left from
  // an earlier draw would be baked into the copy. These settings are not restored, so whoever
  // draws `from` next must set its own.
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(from, 255, 255, 255);
  SDL_SetTextureAlphaMod(from, 255);
  const bool drawn = SDL_RenderCopy(renderer_, from, &source, nullptr) == 0;
  std::vector<std::uint32_t> kept;
  if (drawn && keepPixels_) {
    kept.resize(std::size_t(w) * std::size_t(h));
    // Reads from the current render target, so it has to come before the previous target is set
    // back.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, kept.data(), w * 4) != 0) {
      kept.clear();  // drawn through SDL instead; only slower
    }
  }
  SDL_SetRenderTarget(renderer_, previous);
  if (!drawn) {
    SDL_DestroyTexture(t);
    return false;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  DropExact(slot);
  // The slot remembers the bytes added to the budget here, so DropExact takes off the same amount.
  slot.texture = t;
  slot.pixels = std::move(kept);
  slot.bytes = bytes;
  ++changes_;
  ++exactCopiesHeld_;
  exactCopyBytes_ += bytes;
  ++exactCopiesThisFrame_;
  exactCopyPixelsThisFrame_ += w * h;
  return true;
}

void TextureCache::OnRelease(const Texture& texture) {
  // Only a texture held by a shared_ptr can be drawn later, and its copy lives as long as it does.
  std::weak_ptr<const Texture> owner = texture.weak_from_this();
  if (owner.expired()) return;
  auto [it, inserted] = entries_.try_emplace(texture.Revision());
  Entry& e = it->second;
  if (!e.attached) {
    e.owner = std::move(owner);
    e.attached = true;
  }
  if (inserted) {
    e.width = texture.Width();
    e.height = texture.Height();
    e.format = texture.Format();
  }
  // The pixels are read during the callback, so listeners have to be called before the texture
  // frees them.
  auto pixels = texture.Pixels();
  if (!e.sdl) Upload(e, pixels.data());
  // Done even when the picture was uploaded long ago, since a device reset would otherwise leave
  // nothing to upload from.
  if (keepReleasedPixels_) e.reserve.assign(pixels.begin(), pixels.end());
}

// Entries survive with their reserve pixels. Held textures go too, so a draw list built before the
// reset must not be sent after it.
void TextureCache::OnDeviceReset() {
  for (auto& [rev, e] : entries_) DestroyTextures(e);
  ReleaseHeld();
}

void TextureCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& e = it->second;
    bool stale = false;
    if (e.attached) {
      auto owner = e.owner.lock();
      // A changed revision means new pixels, which get an entry of their own under the new key.
      stale = !owner || owner->Revision() != it->first;
    }
    if (stale) {
      // Entry has no destructor that frees SDL textures, so they must be let go before the erase.
      DestroyTextures(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::EndFrame() {
  // A picture drawn in this frame no longer shows at the sizes it was not drawn at.
  for (Entry* e : sizedThisFrame_) {
    for (Sized& slot : e->sizes) {
      // A picture drawn this frame at 90 x 120 but no longer at 180 x 240 loses the larger copy. A
      // picture not drawn at all is not in this list and keeps its copies until MakeRoom or Sweep
      // takes them.
      if (slot.lastFrame == 0 || slot.lastFrame == frame_) continue;
      DropExact(slot);
      slot = {};
    }
  }
  // Cleared before Sweep, which may erase entries these pointers name.
  sizedThisFrame_.clear();
  uploadsThisFrame_ = 0;
  exactCopiesThisFrame_ = 0;
  exactCopyPixelsThisFrame_ = 0;
  exactDrawsThisFrame_ = 0;
  // Advances after the loop above, which compares each slot with the frame that is ending.
  ++frame_;
  if (++framesSinceSweep_ >= kSweepEveryFrames) {
    framesSinceSweep_ = 0;
    Sweep();
  }
}

}  // namespace Platform
