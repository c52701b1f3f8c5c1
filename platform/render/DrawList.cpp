#include "platform/render/DrawList.h"

#include <cstring>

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

void DrawList::SetClip(const SDL_Rect* clip) {
  clipped_ = clip != nullptr;
  clip_ = clip ? Box{clip->x, clip->y, clip->w, clip->h} : Box{};
}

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

void DrawList::Copy(SDL_Texture* texture, Modes modes, const SDL_Rect* source, const SDL_Rect& at) {
  Command& c = Add(Kind::Copy);
  c.texture = texture;
  c.modes = modes;
  c.wholeSource = source == nullptr;
  if (source) c.source = {source->x, source->y, source->w, source->h};
  c.at = {at.x, at.y, at.w, at.h};
}

void DrawList::Copy(SDL_Texture* texture, Modes modes, const SDL_Rect* source,
                    const SDL_FRect& at) {
  Command& c = Add(Kind::CopyFloat);
  c.texture = texture;
  c.modes = modes;
  c.wholeSource = source == nullptr;
  if (source) c.source = {source->x, source->y, source->w, source->h};
  c.atFloat = {at.x, at.y, at.w, at.h};
}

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

bool DrawList::SameAs(const DrawList& other) const {
  // SDL_Vertex is three pairs of four-byte fields: no padding, so its bytes are its value.
  return width_ == other.width_ && height_ == other.height_ && commands_ == other.commands_ &&
         indices_ == other.indices_ && vertices_.size() == other.vertices_.size() &&
         (vertices_.empty() || std::memcmp(vertices_.data(), other.vertices_.data(),
                                           vertices_.size() * sizeof(SDL_Vertex)) == 0);
}

void DrawList::Send(SDL_Renderer* renderer) const {
  bool clipSet = false, clipped = false;
  Box clip;
  bool drawSet = false;
  Modes draw;
  SDL_Texture* modesOf = nullptr;
  Modes modes;
  for (const Command& c : commands_) {
    if (!clipSet || c.clipped != clipped || (c.clipped && !(c.clip == clip))) {
      const SDL_Rect r = ToSdl(c.clip);
      SDL_RenderSetClipRect(renderer, c.clipped ? &r : nullptr);
      clipSet = true;
      clipped = c.clipped;
      clip = c.clip;
    }
    if (c.texture) {
      if (c.texture != modesOf || !(c.modes == modes)) {
        SDL_SetTextureBlendMode(c.texture, Blend(c.modes.blend));
        SDL_SetTextureColorMod(c.texture, c.modes.r, c.modes.g, c.modes.b);
        SDL_SetTextureAlphaMod(c.texture, c.modes.a);
        modesOf = c.texture;
        modes = c.modes;
      }
    } else if (!drawSet || !(c.modes == draw)) {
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
}

}  // namespace Platform
