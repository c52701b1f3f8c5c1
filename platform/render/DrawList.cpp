/*
 * Records drawing calls as plain values, then replays them through SDL or by writing straight into
 * a software surface. Begin empties the list, and the clip last given to SetClip is copied into
 * each command as it is added, so later clip changes leave recorded commands alone. Triangles go
 * into two arrays shared by the whole list, with each geometry command keeping its ranges in them.
 * Send walks the commands in order, offers each to SendDirect when a surface is given, and hands
 * the rest to SDL, leaving out state calls that would repeat the current state.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cstring>

#include "platform/render/PixelBlend.h"

namespace Platform {
namespace {

SDL_Rect ToSdl(const DrawList::Box& b) {
  return {b.x, b.y, b.w, b.h};
}

SDL_FRect ToSdl(const DrawList::FloatBox& b) {
  return {b.x, b.y, b.w, b.h};
}

SDL_BlendMode Blend(bool on) {
  return on ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
}

// Fills and clears keep their colour in the same Modes fields that hold a texture's modulation, so
// one comparison serves both kinds of command.
DrawList::Modes Colour(bool blend, SDL_Color c) {
  return {blend, c.r, c.g, c.b, c.a};
}

}  // namespace

void DrawList::Begin(int width, int height) {
  width_ = width;
  height_ = height;
  clipped_ = false;
  clip_ = {};
  commands_.clear();
  vertices_.clear();
  indices_.clear();
}

// Without a clip the box is reset to zeros rather than left stale: commands are compared field by
// field, and an old box would make two equal unclipped commands differ.
void DrawList::SetClip(const SDL_Rect* clip) {
  clipped_ = clip != nullptr;
  clip_ = clip ? Box{clip->x, clip->y, clip->w, clip->h} : Box{};
}

// The reference points into commands_, so it holds only until the next Add, which may move the
// array. Callers fill in their fields at once.
DrawList::Command& DrawList::Add(Kind kind) {
  Command& c = commands_.emplace_back();
  c.kind = kind;
  c.clipped = clipped_;
  c.clip = clip_;
  return c;
}

void DrawList::Clear(SDL_Color color) {
  Add(Kind::Clear).modes = Colour(false, color);
}

void DrawList::Fill(const SDL_Rect& at, bool blend, SDL_Color color) {
  Command& c = Add(Kind::Fill);
  c.modes = Colour(blend, color);
  c.at = {at.x, at.y, at.w, at.h};
}

void DrawList::Fill(const SDL_FRect& at, bool blend, SDL_Color color) {
  Command& c = Add(Kind::FillFloat);
  c.modes = Colour(blend, color);
  c.atFloat = {at.x, at.y, at.w, at.h};
}

DrawList::Command& DrawList::AddCopy(Kind kind, SDL_Texture* texture, Modes modes,
                                     const SDL_Rect* source, Pixels pixels) {
  Command& c = Add(kind);
  c.pixels = pixels;
  c.texture = texture;
  c.modes = modes;
  // A whole-texture copy leaves the source box at its zero default, and Send passes SDL a null
  // rectangle for it.
  c.wholeSource = source == nullptr;
  if (source) c.source = {source->x, source->y, source->w, source->h};
  return c;
}

void DrawList::Copy(SDL_Texture* texture, Modes modes, const SDL_Rect* source, const SDL_Rect& at,
                    Pixels pixels) {
  AddCopy(Kind::Copy, texture, modes, source, pixels).at = {at.x, at.y, at.w, at.h};
}

void DrawList::Copy(SDL_Texture* texture, Modes modes, const SDL_Rect* source, const SDL_FRect& at,
                    Pixels pixels) {
  AddCopy(Kind::CopyFloat, texture, modes, source, pixels).atFloat = {at.x, at.y, at.w, at.h};
}

// Indices are stored as given, counted from the command's own first vertex, because Send passes
// SDL a pointer already moved there. If four vertices are stored before this call, its index 0
// means vertices_[4].
void DrawList::Geometry(SDL_Texture* texture, Modes modes, std::span<const SDL_Vertex> vertices,
                        std::span<const int> indices) {
  Command& c = Add(Kind::Geometry);
  c.texture = texture;
  c.modes = modes;
  c.firstVertex = int(vertices_.size());
  c.vertexCount = int(vertices.size());
  c.firstIndex = int(indices_.size());
  c.indexCount = int(indices.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
}

// Textures and pixel blocks are compared by address and size, not content. The empty check keeps
// null pointers away from memcmp.
bool DrawList::SameAs(const DrawList& other) const {
  // SDL_Vertex is three pairs of four-byte fields: no padding, so its bytes are its value.
  return width_ == other.width_ && height_ == other.height_ && commands_ == other.commands_ &&
         indices_ == other.indices_ && vertices_.size() == other.vertices_.size() &&
         (vertices_.empty() || std::memcmp(vertices_.data(), other.vertices_.data(),
                                           vertices_.size() * sizeof(SDL_Vertex)) == 0);
}

// True means the command is finished, even if nothing of it was visible. Each false is returned
// before any pixel is written, so SDL can then draw the whole command.
bool DrawList::SendDirect(const Command& c, SDL_Surface* direct) {
  // The rectangles as SDL's software renderer makes them of what it is given: truncated, and a
  // fill at least one pixel on each side.
  auto truncated = [](const FloatBox& f, bool fill) {
    // A fill at x 10.7 with width 0.6 becomes x 10, width 0, then width 1. A copy keeps the width
    // of 0.
    SDL_Rect r{int(f.x), int(f.y), int(f.w), int(f.h)};
    if (fill) r.w = std::max(r.w, 1), r.h = std::max(r.h, 1);
    return r;
  };
  // Tested before the clip, since an empty clip would otherwise report a clear as done without
  // clearing anything.
  if (c.kind == Kind::Clear || c.kind == Kind::Geometry) return false;
  SDL_Rect clip{0, 0, direct->w, direct->h};
  if (c.clipped) {
    const SDL_Rect given = ToSdl(c.clip);
    if (!SDL_IntersectRect(&given, &clip, &clip)) return true;  // nothing of it shows
  }
  switch (c.kind) {
    case Kind::Fill:
    case Kind::FillFloat: {
      // A blended fill needs the pixels underneath, so it is left to SDL; only plain overwriting
      // is done here.
      if (c.modes.blend) return false;
      const SDL_Rect r = c.kind == Kind::Fill ? ToSdl(c.at) : truncated(c.atFloat, true);
      SDL_Rect shown;
      if (!SDL_IntersectRect(&r, &clip, &shown)) return true;
      // SDL gives the pitch in bytes, while the pointers here step in four-byte pixels.
      const std::size_t pitch = std::size_t(direct->pitch) / 4;
      PixelBlend::Fill(static_cast<std::uint32_t*>(direct->pixels) + std::size_t(shown.y) * pitch +
                           std::size_t(shown.x),
                       pitch, shown.w, shown.h,
                       SDL_MapRGBA(direct->format, c.modes.r, c.modes.g, c.modes.b, c.modes.a));
      return true;
    }
    // Modes built from the blend flag alone has all four modulation values at 255, so the
    // comparison turns away any tinted or faded copy. The surface must be RGBA32 because source
    // pixels are used without conversion.
    case Kind::Copy:
    case Kind::CopyFloat: {
      // Unmodulated, blended or not.
      if (!c.pixels.data || !(c.modes == Modes{c.modes.blend}) ||
          direct->format->format != SDL_PIXELFORMAT_RGBA32) {
        return false;
      }
      SDL_Rect to = c.kind == Kind::Copy ? ToSdl(c.at) : truncated(c.atFloat, false);
      SDL_Rect from = c.wholeSource ? SDL_Rect{0, 0, c.pixels.width, c.pixels.height}
                                    : ToSdl(c.source);
      // Sizes are compared before any clipping, which would change them and hide whether the copy
      // is scaled.
      if (from.w != to.w || from.h != to.h) return false;  // scaled: SDL's
      // As SDL_BlitSurface clips: the source to the picture, then the target to the clip.
      if (from.x < 0) to.x -= from.x, from.w += from.x, from.x = 0;
      // The target moves by as much as the source loses. With from.y -3, from.h 10 and to.y 20,
      // this gives to.y 23, from.h 7 and from.y 0.
      if (from.y < 0) to.y -= from.y, from.h += from.y, from.y = 0;
      from.w = std::min(from.w, c.pixels.width - from.x);
      from.h = std::min(from.h, c.pixels.height - from.y);
      // left and top count the pixels cut off before the clip begins, and are added to both source
      // and target below. With to.x -4, width 10 and a clip from 0 to 100, left is 4 and w is
      // min(10, 104) - 4 = 6.
      const int left = std::max(0, clip.x - to.x), top = std::max(0, clip.y - to.y);
      const int w = std::min(from.w, clip.x + clip.w - to.x) - left;
      const int h = std::min(from.h, clip.y + clip.h - to.y) - top;
      if (w <= 0 || h <= 0) return true;
      const std::size_t pitch = std::size_t(direct->pitch) / 4;
      auto* target = static_cast<std::uint32_t*>(direct->pixels) +
                     std::size_t(to.y + top) * pitch + std::size_t(to.x + left);
      const std::uint32_t* source = c.pixels.data +
                                    std::size_t(from.y + top) * std::size_t(c.pixels.pitch) +
                                    std::size_t(from.x + left);
      if (c.modes.blend) {
        PixelBlend::Over(source, std::size_t(c.pixels.pitch), target, pitch, w, h);
      } else {
        // Rows are copied one by one because source and target may have different pitches.
        for (int y = 0; y < h; ++y) {
          std::memcpy(target + std::size_t(y) * pitch,
                      source + std::size_t(y) * std::size_t(c.pixels.pitch), std::size_t(w) * 4);
        }
      }
      return true;
    }
    default:
      return false;
  }
}

void DrawList::Send(SDL_Renderer* renderer, SDL_Surface* direct) const {
  // These remember what this call last told SDL. The first command of each sort sets its state
  // whatever the renderer held before, and commands drawn directly leave them untouched.
  bool clipSet = false, clipped = false;
  Box clip;
  bool drawSet = false;
  Modes draw;
  SDL_Texture* modesOf = nullptr;
  Modes modes;
  bool sdlPending = false;  // SDL may still hold drawing it has not done
  for (const Command& c : commands_) {
    if (direct) {
      // SDL queues its drawing, so whatever it holds must reach the surface before pixels are
      // written directly; otherwise an earlier command could land on top of a later one.
      if (sdlPending) SDL_RenderFlush(renderer);
      sdlPending = false;
      if (SendDirect(c, direct)) continue;
      // SDL's next call sets the surface's clip again from the renderer's own.
      sdlPending = true;
    }
    if (!clipSet || c.clipped != clipped || (c.clipped && !(c.clip == clip))) {
      const SDL_Rect r = ToSdl(c.clip);
      SDL_RenderSetClipRect(renderer, c.clipped ? &r : nullptr);
      clipSet = true;
      clipped = c.clipped;
      clip = c.clip;
    }
    if (c.texture) {
      // Blend and modulation belong to the texture, not the renderer, and only the last texture is
      // remembered. Drawing A, B, A therefore sets the modes three times.
      if (c.texture != modesOf || !(c.modes == modes)) {
        SDL_SetTextureBlendMode(c.texture, Blend(c.modes.blend));
        SDL_SetTextureColorMod(c.texture, c.modes.r, c.modes.g, c.modes.b);
        SDL_SetTextureAlphaMod(c.texture, c.modes.a);
        modesOf = c.texture;
        modes = c.modes;
      }
    } else if (!drawSet || !(c.modes == draw)) {
      // Geometry without a texture comes through here too, along with fills and clears.
      SDL_SetRenderDrawBlendMode(renderer, Blend(c.modes.blend));
      SDL_SetRenderDrawColor(renderer, c.modes.r, c.modes.g, c.modes.b, c.modes.a);
      drawSet = true;
      draw = c.modes;
    }
    const SDL_Rect source = ToSdl(c.source);
    const SDL_Rect* from = c.wholeSource ? nullptr : &source;
    switch (c.kind) {
      case Kind::Clear:
        SDL_RenderClear(renderer);
        break;
      case Kind::Fill: {
        const SDL_Rect r = ToSdl(c.at);
        SDL_RenderFillRect(renderer, &r);
        break;
      }
      case Kind::FillFloat: {
        const SDL_FRect r = ToSdl(c.atFloat);
        SDL_RenderFillRectF(renderer, &r);
        break;
      }
      case Kind::Copy: {
        const SDL_Rect r = ToSdl(c.at);
        SDL_RenderCopy(renderer, c.texture, from, &r);
        break;
      }
      case Kind::CopyFloat: {
        const SDL_FRect r = ToSdl(c.atFloat);
        SDL_RenderCopyF(renderer, c.texture, from, &r);
        break;
      }
      case Kind::Geometry:
        SDL_RenderGeometry(renderer, c.texture, vertices_.data() + c.firstVertex, c.vertexCount,
                           indices_.data() + c.firstIndex, c.indexCount);
        break;
    }
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  if (direct) {
    // The flush finishes the queued drawing before the caller reads the surface. It comes before
    // the clip is reset because running the queue can set the surface's clip again.
    SDL_RenderFlush(renderer);
    SDL_SetClipRect(direct, nullptr);
  }
}

}  // namespace Platform
