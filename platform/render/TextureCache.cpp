/*
 * Uploads textures to one SDL renderer on demand and picks which copy a draw should use. Get and
 * ForSize both go through Find, which resolves a texture to its entry and calls Upload when that
 * entry has no SDL texture; Upload also builds the halving levels from the same pixels. ForSize
 * may then have MakeExact filter a kept level down to the drawn size. Releases come in through the
 * listener set up by the constructor and share the same entries, keyed by revision. Exact copies
 * depend on counting frames, so EndFrame has to run once after each frame's draws.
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
// Sweeping walks the whole table, so it waits for every 30th EndFrame; a stale entry may hold its
// SDL textures that much longer.
constexpr int kSweepEveryFrames = 30;

// Ids start at 1 and are not handed out again, so a slot written by a destroyed cache cannot match
// a later one, even one built at the same address.
std::uint64_t NextCacheId() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// SDL_PIXELFORMAT_RGBA32 means the byte order R, G, B, A on any endianness, which puts alpha in
// byte 3, where Upload looks for it.
Uint32 SdlFormat(PixelFormat format) {
  return format == PixelFormat::RGB24 ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32;
}

// Halves a picture of `w` x `h` pixels of `bpp` bytes: each pixel the mean of (up to) four.
std::vector<std::uint8_t> Halve(const std::uint8_t* src, int w, int h, int bpp, int& outW,
                                int& outH) {
  // Odd sides round down: a width of 5 gives 2 and the fifth column is not read. A side of 1 stays
  // 1.
  outW = std::max(1, w / 2);
  outH = std::max(1, h / 2);
  std::vector<std::uint8_t> out(std::size_t(outW) * std::size_t(outH) * std::size_t(bpp));
  const std::size_t srcPitch = std::size_t(w) * std::size_t(bpp);
  for (int y = 0; y < outH; ++y) {
    // The clamp matters when a side is 1: both rows are then row 0, which counts twice in the mean
    // instead of reading past the end.
    const std::uint8_t* row0 = src + std::size_t(std::min(2 * y, h - 1)) * srcPitch;
    const std::uint8_t* row1 = src + std::size_t(std::min(2 * y + 1, h - 1)) * srcPitch;
    std::uint8_t* dst = out.data() + std::size_t(y) * std::size_t(outW) * std::size_t(bpp);
    for (int x = 0; x < outW; ++x) {
      const std::size_t x0 = std::size_t(std::min(2 * x, w - 1)) * std::size_t(bpp);
      const std::size_t x1 = std::size_t(std::min(2 * x + 1, w - 1)) * std::size_t(bpp);
      for (int c = 0; c < bpp; ++c) {
        const unsigned sum = unsigned(row0[x0 + std::size_t(c)]) + row0[x1 + std::size_t(c)] +
                             row1[x0 + std::size_t(c)] + row1[x1 + std::size_t(c)];
        // Adding 2 rounds to nearest: a sum of 10 gives 3, not 2. The largest sum, 1020, gives
        // 255, so the byte cannot overflow.
        dst[std::size_t(x) * std::size_t(bpp) + std::size_t(c)] = std::uint8_t((sum + 2) / 4);
      }
    }
  }
  return out;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool keepReleasedPixels)
    : renderer_(renderer), keepReleasedPixels_(keepReleasedPixels), id_(NextCacheId()) {
  // The listener captures this, so it must be removed before the cache goes away.
  listenerId_ = Texture::AddReleaseListener([this](const Texture& t) { OnRelease(t); });
}

// Must run while the renderer still exists: SDL_DestroyRenderer frees its textures itself, and
// they must not be destroyed a second time.
TextureCache::~TextureCache() {
  Texture::RemoveReleaseListener(listenerId_);
  for (auto& [rev, e] : entries_) DestroyTextures(e);
}

// Frees the SDL side only. Size, format, reserve pixels and the frame count stay, so Find can
// upload the entry again.
void TextureCache::DestroyTextures(Entry& entry) {
  if (entry.sdl) SDL_DestroyTexture(entry.sdl);
  entry.sdl = nullptr;
  for (Level& level : entry.levels) SDL_DestroyTexture(level.texture);
  entry.levels.clear();
  DropExact(entry);
}

// The early return keeps exactCopiesHeld_ right when there is no copy to drop.
void TextureCache::DropExact(Entry& entry) {
  if (!entry.exact) return;
  SDL_DestroyTexture(entry.exact);
  entry.exact = nullptr;
  entry.exactKey = {};
  // The next copy will be a new SDL texture, so a leftover record would make the caller skip modes
  // that were not set on it.
  entry.exactMods = 0;
  --exactCopiesHeld_;
}

// Each level is halved from the one before, not from the full picture. A 1000x600 picture gets
// 500x300, 250x150, 125x75, 62x37 and 31x18, and stops because 15 is below kSmallestLevel. The
// last three have at most 16384 pixels and keep them on the CPU.
void TextureCache::MakeLevels(Entry& entry, const std::uint8_t* pixels) {
  for (Level& level : entry.levels) SDL_DestroyTexture(level.texture);
  entry.levels.clear();
  if (entry.width < kLevelsFrom || entry.height < kLevelsFrom) return;
  const int bpp = int(BytesPerPixel(entry.format));
  std::vector<std::uint8_t> current;
  const std::uint8_t* source = pixels;
  int w = entry.width, h = entry.height;
  while (w / 2 >= kSmallestLevel && h / 2 >= kSmallestLevel) {
    int nw = 0, nh = 0;
    std::vector<std::uint8_t> next = Halve(source, w, h, bpp, nw, nh);
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SdlFormat(entry.format), SDL_TEXTUREACCESS_STATIC, nw, nh);
    if (!t) break;  // the full picture still draws; only slower
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(t, nullptr, next.data(), nw * bpp);
    entry.levels.push_back({t, nw, nh, {}});
    // This copy has to come before next is moved from below.
    if (nw * nh <= kKeptLevelPixels) entry.levels.back().pixels = next;
    current = std::move(next);
    // The move replaced the buffer that source may have pointed into, so it is set again before
    // the next round.
    source = current.data();
    w = nw;
    h = nh;
  }
}

// Expects tightly packed rows of the entry's size and format. When the texture cannot be created,
// entry.sdl stays null, so each later draw tries again while warned keeps the log to one line.
SDL_Texture* TextureCache::Upload(Entry& entry, const std::uint8_t* pixels) {
  if (!entry.sdl) {
    entry.sdl = SDL_CreateTexture(renderer_, SdlFormat(entry.format), SDL_TEXTUREACCESS_STATIC,
                                  entry.width, entry.height);
    if (!entry.sdl) {
      if (!entry.warned) {
        Log::Error("render: cannot create a " + std::to_string(entry.width) + "x" +
                   std::to_string(entry.height) + " texture: " + SDL_GetError() +
                   " (the picture is not drawn)");
        entry.warned = true;
      }
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.sdl, SDL_BLENDMODE_BLEND);
  }
  int pitch = entry.width * int(BytesPerPixel(entry.format));
  entry.opaque = entry.format == PixelFormat::RGB24;
  if (!entry.opaque) {
    const std::size_t count = std::size_t(entry.width) * std::size_t(entry.height) * 4;
    std::uint8_t all = 255;
    // ANDing the alpha bytes leaves 255 only if each one is 255; a single 254 clears a bit that no
    // later pixel can set again.
    for (std::size_t i = 3; i < count; i += 4) all &= pixels[i];
    entry.opaque = all == 255;
  }
  if (SDL_UpdateTexture(entry.sdl, nullptr, pixels, pitch) != 0) {
    Log::Error(std::string("render: texture upload failed: ") + SDL_GetError());
  }
  MakeLevels(entry, pixels);
  DropExact(entry);
  ++uploadsThisFrame_;
  ++totalUploads_;
  return entry.sdl;
}

TextureCache::Entry* TextureCache::Find(const std::shared_ptr<Texture>& texture) {
  Texture::RendererSlot& slot = texture->CacheSlot();
  // The slot is only written below, for an entry attached to this texture at this revision; such
  // an entry is never swept while the texture lives with that revision.
  if (slot.cache == id_ && slot.revision == texture->Revision()) {
    // The raw pointer survives growth of the table, because unordered_map does not move its
    // elements when it rehashes; only the erase in Sweep ends it.
    auto* e = static_cast<Entry*>(slot.entry);
    // After a device reset the slot still matches but the texture is null, so control falls
    // through to the upload below.
    if (e->sdl) return e;
  }
  auto [it, inserted] = entries_.try_emplace(texture->Revision());
  Entry& e = it->second;
  // An entry made by OnRelease has no owner yet, since a release passes a plain reference; the
  // first draw supplies the shared_ptr.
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

// Drawing all of a 1024x1024 picture at 100x100 picks the 128x128 level, as 64 would be too small.
// On the third frame in a row that level is filtered into a 100x100 copy, which later draws find
// by its key.
TextureCache::Drawable TextureCache::ForSize(const std::shared_ptr<Texture>& texture,
                                             const Rect& source, float drawnW, float drawnH,
                                             int pixelsW, int pixelsH) {
  if (!texture) return {};
  Entry* found = Find(texture);
  if (!found) return {};
  Entry& e = *found;
  auto whole = [](const Rect& r) {
    // At least one pixel per side, so a thin slice scaled down to a small level does not become an
    // empty rectangle.
    return SDL_Rect{RoundToInt(r.x), RoundToInt(r.y), std::max(1, RoundToInt(r.w)),
                    std::max(1, RoundToInt(r.h))};
  };
  if (e.levels.empty()) return {e.sdl, whole(source), e.opaque, false};

  const SizeKey key{whole(source), pixelsW, pixelsH};
  if (e.exact && e.exactKey == key) {
    ++exactDrawsThisFrame_;
    return {e.exact, {0, 0, pixelsW, pixelsH}, e.opaque, true, &e.exactMods};
  }
  // The smallest downscaled copy that still has at least as many pixels as the drawing covers,
  // and the smallest such copy among those whose pixels are kept.
  Drawable pick{e.sdl, whole(source), e.opaque, false};
  const Level* keptLevel = nullptr;
  const float fullW = float(e.width), fullH = float(e.height);
  for (const Level& level : e.levels) {
    const float kx = float(level.width) / fullW, ky = float(level.height) / fullH;
    // Levels only get smaller, so the first one too small ends the search. Both sizes are tested
    // because a drawing 99.6 wide may cover 100 whole pixels.
    if (source.w * kx < drawnW || source.h * ky < drawnH) break;
    if (source.w * kx < float(pixelsW) || source.h * ky < float(pixelsH)) break;
    pick.texture = level.texture;
    pick.source = whole(Rect{source.x * kx, source.y * ky, source.w * kx, source.h * ky});
    if (!level.pixels.empty()) keptLevel = &level;
  }
  if (pick.source.w == pixelsW && pick.source.h == pixelsH) {
    pick.exact = true;  // a halving copy has the drawn size already
    return pick;
  }
  // Sizes no copy can be made for (larger than every kept level) leave the copy alone: the same
  // picture shown large elsewhere (a detail window) does not take its thumbnail's copy away.
  if (!keptLevel || pixelsW < 1 || pixelsH < 1) return pick;

  // Two sizes of one picture that both get here in the same frame keep resetting each other, so
  // neither gets a copy.
  if (!(e.wanted == key)) {
    DropExact(e);  // drawn at another size now
    e.wanted = key;
    e.wantedFrames = 1;
  } else if (e.wantedFrame + 1 == frame_) {
    // Drawn in frames 7, 8 and 9, the count goes 1, 2, 3. A second draw within frame 9 matches
    // neither branch and is not counted twice.
    ++e.wantedFrames;
  } else if (e.wantedFrame != frame_) {
    e.wantedFrames = 1;  // not drawn in between: start counting again
  }
  e.wantedFrame = frame_;
  // A picture that misses this frame's quota keeps its count while it is drawn, so it gets its
  // copy in a later frame.
  if (e.wantedFrames >= kStableFrames && exactCopiesThisFrame_ < kMaxCopiesPerFrame) {
    const float kx = float(keptLevel->width) / fullW, ky = float(keptLevel->height) / fullH;
    if (MakeExact(e, *keptLevel, Rect{source.x * kx, source.y * ky, source.w * kx, source.h * ky},
                  key)) {
      ++exactDrawsThisFrame_;
      return {e.exact, {0, 0, pixelsW, pixelsH}, e.opaque, true, &e.exactMods};
    }
  }
  return pick;
}

bool TextureCache::MakeExact(Entry& entry, const Level& from, const Rect& source,
                             const SizeKey& key) {
  const int bpp = int(BytesPerPixel(entry.format));
  std::vector<std::uint8_t> pixels =
      AreaScale(from.pixels.data(), from.width, from.height, bpp, source, key.width, key.height);
  SDL_Texture* t = SDL_CreateTexture(renderer_, SdlFormat(entry.format), SDL_TEXTUREACCESS_STATIC,
                                     key.width, key.height);
  if (!t) return false;  // drawn from a level instead; only slower
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(t, nullptr, pixels.data(), key.width * bpp);
  // Only after the new texture exists, so a failure leaves the entry as it was, and before the new
  // key is stored, because dropping clears the key.
  DropExact(entry);
  entry.exact = t;
  entry.exactKey = key;
  ++exactCopiesHeld_;
  ++exactCopiesThisFrame_;
  return true;
}

// Runs while the texture's pixels can still be read. It may create an entry for a picture not
// drawn yet, which Find later picks up by revision.
void TextureCache::OnRelease(const Texture& texture) {
  auto [it, inserted] = entries_.try_emplace(texture.Revision());
  Entry& e = it->second;
  if (inserted) {
    e.width = texture.Width();
    e.height = texture.Height();
    e.format = texture.Format();
  }
  auto pixels = texture.Pixels();
  if (!e.sdl) Upload(e, pixels.data());
  if (keepReleasedPixels_) e.reserve.assign(pixels.begin(), pixels.end());
}

void TextureCache::OnDeviceReset() {
  for (auto& [rev, e] : entries_) DestroyTextures(e);
}

// An unattached entry has no owner to ask, so it is kept until a draw attaches it.
void TextureCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& e = it->second;
    bool stale = false;
    if (e.attached) {
      auto owner = e.owner.lock();
      stale = !owner || owner->Revision() != it->first;
    }
    if (stale) {
      // Entry has no destructor that frees SDL textures, so erasing it without this would leak
      // them.
      DestroyTextures(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::EndFrame() {
  uploadsThisFrame_ = 0;
  exactCopiesThisFrame_ = 0;
  exactDrawsThisFrame_ = 0;
  // Advances after the frame's draws, so that ForSize sees consecutive frames as numbers one
  // apart.
  ++frame_;
  if (++framesSinceSweep_ >= kSweepEveryFrames) {
    framesSinceSweep_ = 0;
    Sweep();
  }
}

}  // namespace Platform
