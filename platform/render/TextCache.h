#pragma once
// Rendered text for one SDL_Renderer: each distinct (markup, colour, pixel size, wrap width,
// alignment) is laid out and rasterised once into a texture and reused while it keeps being
// drawn, so frames that show the same texts upload nothing. Alpha is not part of the key: it is
// applied when the texture is drawn, so a fading text is not rasterised again every frame.
//
// Entries not drawn for a few seconds' worth of frames are dropped; a counter that changes every
// frame would otherwise grow the cache without bound.
//
// The texture holds only the inked part of the laid-out block (the glyphs' bounding box): the rest
// is clear, and SDL's software renderer would blend every clear pixel of it all the same.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Geometry.h"
#include "platform/render/DrawList.h"
#include "platform/render/TextLayout.h"

namespace Platform {

class FontLibrary;

class TextCache {
 public:
  struct Rendered {
    SDL_Texture* texture = nullptr;
    int width = 0;   // the laid-out block, which alignment places
    int height = 0;
    SDL_Rect ink{0, 0, 0, 0};  // the part of the block the texture holds (texture-sized)
    DrawList::Pixels pixels;   // the texture's pixels, when the cache keeps them (KeepPixels)
  };

  TextCache(SDL_Renderer* renderer, FontLibrary& fonts);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of `markup` (rich-text tags parsed when `richText`) in `color` (its alpha is
  // ignored), `fontSize` canvas units shown at `pixelSize` pixels, wrapped at `wrapWidth` pixels
  // (0: no wrapping), all of it bold when `bold`. Null texture for empty text or text that shows
  // nothing (only spaces). Throws FontError
  // when the font cannot be opened.
  const Rendered& Get(std::string_view markup, Color color, int fontSize, int pixelSize,
                      int wrapWidth, TextLayout::Align align, bool richText, bool bold = false,
                      bool ellipsis = false);

  void OnDeviceReset();
  void EndFrame();
  // Keeps each text's pixels in memory too, for a target the drawer writes into itself.
  void KeepPixels(bool keep) { keepPixels_ = keep; }

  int UploadsThisFrame() const { return uploadsThisFrame_; }
  std::uint64_t TotalUploads() const { return totalUploads_; }
  // Counts every SDL texture made or destroyed (see TextureCache::Changes).
  std::uint64_t Changes() const { return totalUploads_ + destroyed_; }
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  // Destroys `texture` (if any), counting it among the changes.
  void Destroy(SDL_Texture* texture);
  struct Entry {
    Rendered rendered;
    std::vector<std::uint32_t> pixels;
    std::uint64_t lastUsed = 0;
  };

  // The texture of `layout`; its pixels go to `keep` too when it is given.
  Rendered Render(const TextLayout& layout, std::vector<std::uint32_t>* keep);

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  bool keepPixels_ = false;
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;
  std::uint64_t frame_ = 0;
  int uploadsThisFrame_ = 0;
  std::uint64_t totalUploads_ = 0;
  std::uint64_t destroyed_ = 0;
};

}  // namespace Platform
