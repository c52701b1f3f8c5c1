/*
 * Turns marked-up text into cropped textures and hands them out through a string key. Get builds
 * the key and looks it up; on a miss it parses the markup into spans, has TextLayout place them,
 * and Render rasterises and uploads the result. EndFrame advances the frame count that Get stamps
 * on entries, so entries age only while it is called. A device reset empties the cache, and later
 * Get calls fill it again.
 */
#include "platform/render/TextCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/FontLibrary.h"
#include "platform/ui/RichText.h"

namespace Platform {
namespace {
constexpr std::uint64_t kSweepEveryFrames = 60;
// An entry goes at the first sweep that finds it more than 180 frames old, so 181 to 240 frames
// after its last use: one last used at frame 10 survives the sweep at 180 and goes at 240.
constexpr std::uint64_t kKeepUnusedFrames = 180;

Uint8 Channel(float v) {
  return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void AppendNumber(std::string& out, long long v) {
  char buf[24];
  int n = SDL_snprintf(buf, sizeof buf, "%lld", v);
  out.append(buf, std::size_t(n));
}
}  // namespace

// Entries for blank text hold a null texture, which must not count as a change.
void TextCache::Destroy(SDL_Texture* texture) {
  if (!texture) return;
  SDL_DestroyTexture(texture);
  ++destroyed_;
}

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts) {}

// The renderer must still exist here, since SDL frees a renderer's textures along with it.
TextCache::~TextCache() {
  for (auto& [key, e] : entries_) {
    Destroy(e.rendered.texture);
  }
}

// The returned reference points into the map, whose nodes stay put when it grows; it holds until
// EndFrame sweeps the entry or OnDeviceReset clears it.
const TextCache::Rendered& TextCache::Get(std::string_view markup, Color color, int fontSize,
                                          int pixelSize, int wrapWidth, TextLayout::Align align,
                                          bool richText, bool bold, bool ellipsis) {
  key_.clear();
  key_.append(markup);
  // Keeps digits at the end of the markup from running into the colour number.
  key_.push_back('\x1f');
  // Eight bits per channel: (1, 0.5, 0) packs as 255, 128, 0, giving 16744448. Colours that round
  // to the same bytes share an entry.
  AppendNumber(key_,
               (long long)(Channel(color.r)) << 16 | Channel(color.g) << 8 | Channel(color.b));
  key_.push_back(',');
  AppendNumber(key_, pixelSize);
  key_.push_back(',');
  // The layout treats every width of zero or less as no wrapping, so they share one key.
  AppendNumber(key_, std::max(wrapWidth, 0));
  key_.push_back(',');
  // The flags fill the low three bits below the alignment: alignment 1 with rich text and ellipsis
  // gives 8 + 1 + 4 = 13.
  AppendNumber(key_, int(align) * 8 + (richText ? 1 : 0) + (bold ? 2 : 0) + (ellipsis ? 4 : 0));

  auto it = entries_.find(key_);
  if (it == entries_.end()) {
    Color opaque{color.r, color.g, color.b, 1.0f};
    std::vector<TextLayout::Span> spans;
    if (richText) {
      // <size=N> is in canvas units like the label's own size: scale it the same way.
      float pixelsPerUnit = fontSize > 0 ? float(pixelSize) / float(fontSize) : 1.0f;
      for (const TextRun& run : RichText::Parse(markup, opaque, fontSize, bold)) {
        // With fontSize 20 shown at 30 pixels, a run of size 40 becomes 60; 0 lets the layout use
        // pixelSize.
        int size = run.size > 0 ? int(std::lround(float(run.size) * pixelsPerUnit)) : 0;
        spans.push_back({run.text, run.color, run.bold, size});
      }
    } else {
      spans.push_back({std::string(markup), opaque, bold, 0});
    }
    // A throw from here leaves the map untouched, as the entry is added only after rendering.
    TextLayout layout = TextLayout::Build(fonts_, spans, pixelSize, wrapWidth, align, ellipsis);
    Entry e;
    e.rendered = Render(layout, keepPixels_ ? &e.pixels : nullptr);
    it = entries_.emplace(key_, std::move(e)).first;
    if (!it->second.pixels.empty()) {
      const SDL_Rect& ink = it->second.rendered.ink;
      it->second.rendered.pixels = {it->second.pixels.data(), ink.w, ink.h, ink.w};
    }
  }
  it->second.lastUsed = frame_;
  return it->second.rendered;
}

TextCache::Rendered TextCache::Render(const TextLayout& layout,
                                      std::vector<std::uint32_t>* keep) {
  Rendered out;
  if (layout.Width() <= 0 || layout.Height() <= 0) return out;
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, layout.Width(), layout.Height(), 32,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!block) {
    Log::Error(std::string("render: cannot make a text surface: ") + SDL_GetError());
    return out;
  }
  SDL_FillRect(block, nullptr, 0);
  for (const TextLayout::Line& line : layout.Lines()) {
    for (const TextLayout::Piece& piece : line.pieces) {
      TTF_Font* font = fonts_.Get(piece.size, piece.bold);
      SDL_Color fg{Channel(piece.color.r), Channel(piece.color.g), Channel(piece.color.b),
                   Channel(piece.color.a)};
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, piece.text.c_str(), fg);
      if (!glyphs) continue;  // nothing visible (only spaces) or a glyph failure: skip the piece
      // A plain copy: blending onto the transparent block would darken the glyph edges, and the
      // block is blended once more when drawn.
      SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
      // Lines up baselines: a piece with ascent 20 on a line with ascent 30 starts 10 pixels
      // lower.
      SDL_Rect at{line.x + piece.x, line.y + (line.ascent - TTF_FontAscent(font)), glyphs->w,
                  glyphs->h};
      SDL_BlitSurface(glyphs, nullptr, block, &at);
      SDL_FreeSurface(glyphs);
    }
  }
  // The glyphs' bounding box: rows and columns with any pixel that is not clear.
  const auto* pixels = static_cast<const std::uint8_t*>(block->pixels);
  // The box starts inside out, so the first inked pixel sets all four sides and x1 stays -1 when
  // there is none.
  int x0 = block->w, y0 = block->h, x1 = -1, y1 = -1;
  for (int y = 0; y < block->h; ++y) {
    const std::uint8_t* row = pixels + std::size_t(y) * std::size_t(block->pitch);
    for (int x = 0; x < block->w; ++x) {
      if (row[std::size_t(x) * 4 + 3] == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) {
    SDL_FreeSurface(block);
    return out;
  }
  out.ink = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  // Copied row by row because the block's pitch spans its full width, while the kept rows are
  // packed to the ink's width.
  if (keep) {
    keep->resize(std::size_t(out.ink.w) * std::size_t(out.ink.h));
    for (int y = 0; y < out.ink.h; ++y) {
      std::memcpy(keep->data() + std::size_t(y) * std::size_t(out.ink.w),
                  pixels + std::size_t(y0 + y) * std::size_t(block->pitch) + std::size_t(x0) * 4,
                  std::size_t(out.ink.w) * 4);
    }
  }
  // This surface borrows the block's memory and pitch, so the block may be freed only after the
  // upload.
  SDL_Surface* inked = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels) + std::size_t(y0) * std::size_t(block->pitch) +
          std::size_t(x0) * 4,
      out.ink.w, out.ink.h, 32, block->pitch, SDL_PIXELFORMAT_RGBA32);
  out.texture = inked ? SDL_CreateTextureFromSurface(renderer_, inked) : nullptr;
  if (inked) SDL_FreeSurface(inked);
  SDL_FreeSurface(block);
  if (!out.texture) {
    Log::Error(std::string("render: cannot upload a text texture: ") + SDL_GetError());
    return out;
  }
  SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
  out.width = layout.Width();
  out.height = layout.Height();
  ++uploadsThisFrame_;
  ++totalUploads_;
  return out;
}

void TextCache::OnDeviceReset() {
  for (auto& [key, e] : entries_) {
    Destroy(e.rendered.texture);
  }
  entries_.clear();
}

// Resets the upload count, so UploadsThisFrame has to be read before this call.
void TextCache::EndFrame() {
  uploadsThisFrame_ = 0;
  ++frame_;
  if (frame_ % kSweepEveryFrames != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepUnusedFrames) {
      Destroy(it->second.rendered.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Platform
