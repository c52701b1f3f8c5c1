#include "platform/render/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/PointerEvents.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/WidgetPainter.h"

namespace Platform {
namespace {

Uint8 Channel(float v) {
  return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Output pixels covered by a rectangle, rounded outwards so that adjacent clips do not leave a
// one-pixel gap between them.
SDL_Rect PixelBounds(const Rect& r) {
  int x0 = int(std::floor(r.x));
  int y0 = int(std::floor(r.y));
  int x1 = int(std::ceil(r.x + r.w));
  int y1 = int(std::ceil(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Overlaps(const SDL_FRect& a, const SDL_Rect& b) {
  return a.x < float(b.x + b.w) && a.y < float(b.y + b.h) && a.x + a.w > float(b.x) &&
         a.y + a.h > float(b.y);
}

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, FontLibrary& fonts, bool keepReleasedPixels)
    : renderer_(renderer),
      fonts_(fonts),
      textures_(renderer, keepReleasedPixels),
      texts_(renderer, fonts) {}

void SceneDrawer::OnDeviceReset() {
  textures_.OnDeviceReset();
  texts_.OnDeviceReset();
}

void SceneDrawer::ApplyClip(const Clip& clip) {
  if (clip.rect.x == appliedClip_.x && clip.rect.y == appliedClip_.y &&
      clip.rect.w == appliedClip_.w && clip.rect.h == appliedClip_.h) {
    return;
  }
  appliedClip_ = clip.rect;
  SDL_RenderSetClipRect(renderer_, &appliedClip_);
}

void SceneDrawer::Draw(Engine& engine) {
  stats_ = {};
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  letterbox_ = Letterbox::Fit(ow, oh);

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  Clip canvas{PixelBounds(letterbox_.CanvasArea()), false};
  canvas.rect.w = std::min(canvas.rect.w, ow - canvas.rect.x);
  canvas.rect.h = std::min(canvas.rect.h, oh - canvas.rect.y);
  // The letterbox bars are black; when the canvas fills the whole output there are none, and its
  // own fill below covers every pixel.
  const bool canvasCoversOutput = letterbox_.scale > 0.0f && canvas.rect.x <= 0 &&
                                  canvas.rect.y <= 0 && canvas.rect.x + canvas.rect.w >= ow &&
                                  canvas.rect.y + canvas.rect.h >= oh;
  if (!canvasCoversOutput) SDL_RenderClear(renderer_);
  if (letterbox_.scale > 0.0f) {
    appliedClip_ = {0, 0, -1, -1};
    ApplyClip(canvas);
    SDL_SetRenderDrawColor(renderer_, Channel(background_.r), Channel(background_.g),
                           Channel(background_.b), 255);
    SDL_RenderFillRect(renderer_, &canvas.rect);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    const Rect canvasRect{0, 0, Letterbox::CanvasWidth, Letterbox::CanvasHeight};
    const Transform2D identity{};
    for (Scene* scene : engine.Scenes()) {
      if (!scene->IsLoaded()) continue;
      for (const auto& root : scene->Roots())
        DrawObject(root.get(), identity, canvasRect, canvas, 1.0f);
    }
    for (const auto& root : engine.PersistentScene().Roots()) {
      DrawObject(root.get(), identity, canvasRect, canvas, 1.0f);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  stats_.textureUploads = textures_.UploadsThisFrame();
  stats_.textUploads = texts_.UploadsThisFrame();
  textures_.EndFrame();
  texts_.EndFrame();
}

void SceneDrawer::DrawObject(GameObject* object, const Transform2D& parent, const Rect& parentLocal,
                             const Clip& clip, float alpha) {
  if (!object->ActiveSelf() || object->IsDestroying() || clip.empty) return;
  // The same placement as GameObject::LocalToWorld, carried down the walk instead of recomputed
  // from the root for every object.
  const RectTransform& rt = object->Rect();
  Rect local = rt.LocalRectIn(parentLocal);
  Vec2 pivot{local.x + local.w * rt.pivot.x, local.y + local.h * rt.pivot.y};
  Transform2D transform{parent.Apply(pivot) - (pivot * rt.localScale) * parent.scale,
                        parent.scale * rt.localScale};
  Rect world = transform.Apply(local);

  alpha *= WidgetPainter::OwnAlpha(object);
  if (alpha <= 0.0f) return;

  bool clips = false;
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    Component* c = object->ComponentAt(i);
    if (!c->Enabled() || c->IsDestroying()) continue;
    if (auto* clipper = dynamic_cast<ChildClipper*>(c); clipper && clipper->ClipsChildren()) {
      clips = true;
    }
    WidgetPainter::Paint(*this, c, world, transform.scale.y, alpha);
  }

  Clip inner = clip;
  if (clips) {
    SDL_Rect mine = PixelBounds(letterbox_.ToOutput(world));
    SDL_Rect both;
    inner.empty = !SDL_IntersectRect(&clip.rect, &mine, &both);
    inner.rect = inner.empty ? SDL_Rect{0, 0, 0, 0} : both;
    if (inner.empty) return;
  }
  for (std::size_t i = 0; i < object->ChildCount(); ++i) {
    ApplyClip(inner);
    DrawObject(object->Child(i), transform, local, inner, alpha);
  }
  ApplyClip(clip);
}

void SceneDrawer::FillRect(const Rect& world, Color color) {
  if (color.a <= 0.0f) return;
  Rect o = letterbox_.ToOutput(world);
  SDL_FRect r{o.x, o.y, o.w, o.h};
  if (!Overlaps(r, appliedClip_)) return;
  SDL_SetRenderDrawColor(renderer_, Channel(color.r), Channel(color.g), Channel(color.b),
                         Channel(color.a));
  SDL_RenderFillRectF(renderer_, &r);
  ++stats_.drawCalls;
}

void SceneDrawer::DrawTexture(SDL_Texture* texture, const SDL_Rect& source, const Rect& world,
                              Color color) {
  if (!texture || color.a <= 0.0f || source.w <= 0 || source.h <= 0) return;
  Rect o = letterbox_.ToOutput(world);
  SDL_FRect r{o.x, o.y, o.w, o.h};
  if (r.w <= 0 || r.h <= 0 || !Overlaps(r, appliedClip_)) return;
  SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
  SDL_SetTextureAlphaMod(texture, Channel(color.a));
  SDL_RenderCopyF(renderer_, texture, &source, &r);
  ++stats_.drawCalls;
}

void SceneDrawer::DrawImage(const std::shared_ptr<Texture>& texture, const Rect* sourceRect,
                            const Rect& world, Color color, const Fill& fill) {
  if (color.a <= 0.0f || fill.amount <= 0.0f) return;
  float amount = std::min(fill.amount, 1.0f);
  Rect dst = world;
  Rect src{0, 0, 0, 0};
  SDL_Texture* sdl = nullptr;
  bool opaque = false;
  const std::vector<TextureCache::Level>* levels = nullptr;
  if (texture) {
    // Culled before uploading: a picture that is scrolled out of view costs nothing.
    Rect o = letterbox_.ToOutput(world);
    if (!Overlaps(SDL_FRect{o.x, o.y, o.w, o.h}, appliedClip_)) return;
    TextureCache::Uploaded uploaded = textures_.Get(texture);
    sdl = uploaded.texture;
    opaque = uploaded.opaque;
    levels = uploaded.levels;
    if (!sdl) return;
    Rect whole{0, 0, float(texture->Width()), float(texture->Height())};
    src = sourceRect ? sourceRect->Intersect(whole) : whole;
    if (src.w <= 0 || src.h <= 0) return;
  }
  // A fill cuts the same fraction off the picture and off the rectangle, so the visible part
  // keeps its size and place instead of being squeezed.
  if (amount < 1.0f) {
    if (fill.method == Fill::Method::Horizontal) {
      float keep = dst.w * amount;
      float keepSrc = src.w * amount;
      if (fill.fromEnd) {
        dst.x += dst.w - keep;
        src.x += src.w - keepSrc;
      }
      dst.w = keep;
      src.w = keepSrc;
    } else if (fill.method == Fill::Method::Vertical) {
      float keep = dst.h * amount;
      float keepSrc = src.h * amount;
      if (fill.fromEnd) {
        dst.y += dst.h - keep;
        src.y += src.h - keepSrc;
      }
      dst.h = keep;
      src.h = keepSrc;
    }
  }
  if (!sdl) {
    FillRect(dst, color);
    return;
  }
  // Drawn much smaller than the picture: from the smallest downscaled copy that still has at least
  // as many pixels as the drawing covers.
  if (levels && !levels->empty()) {
    const Rect out = letterbox_.ToOutput(dst);
    float fullW = float(texture->Width()), fullH = float(texture->Height());
    for (const TextureCache::Level& level : *levels) {
      const float kx = float(level.width) / fullW, ky = float(level.height) / fullH;
      if (src.w * kx < out.w || src.h * ky < out.h) break;
      sdl = level.texture;
      src = {src.x * kx, src.y * ky, src.w * kx, src.h * ky};
      fullW = float(level.width);
      fullH = float(level.height);
    }
  }
  SDL_Rect source{int(std::lround(src.x)), int(std::lround(src.y)),
                  std::max(1, int(std::lround(src.w))), std::max(1, int(std::lround(src.h)))};
  SDL_SetTextureBlendMode(sdl,
                          opaque && color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  DrawTexture(sdl, source, dst, color);
}

void SceneDrawer::DrawText(const Rect& world, std::string_view markup, Color color, float fontSize,
                           float scale, TextAlignment alignment, bool richText, bool wrap) {
  if (markup.empty() || color.a <= 0.0f) return;
  Rect o = letterbox_.ToOutput(world);
  if (o.w <= 0 || o.h <= 0) return;
  int pixelSize = int(std::lround(fontSize * scale * letterbox_.scale));
  if (pixelSize < FontLibrary::MinSize) return;  // too small to read: draw nothing
  auto align = alignment.horizontal == 0   ? TextLayout::Align::Left
               : alignment.horizontal == 1 ? TextLayout::Align::Center
                                           : TextLayout::Align::Right;
  int wrapWidth = wrap ? std::max(1, int(std::floor(o.w))) : 0;
  const TextCache::Rendered& text =
      texts_.Get(markup, color, int(std::lround(fontSize)), pixelSize, wrapWidth, align, richText);
  if (!text.texture) return;
  float x = o.x;
  if (alignment.horizontal == 1) x = o.x + (o.w - float(text.width)) / 2.0f;
  if (alignment.horizontal == 2) x = o.x + o.w - float(text.width);
  float y = o.y;
  if (alignment.vertical == 1) y = o.y + (o.h - float(text.height)) / 2.0f;
  if (alignment.vertical == 2) y = o.y + o.h - float(text.height);
  // Whole pixels: text drawn at a fractional offset would be resampled and blur.
  SDL_FRect r{std::round(x), std::round(y), float(text.width), float(text.height)};
  if (!Overlaps(r, appliedClip_)) return;
  SDL_SetTextureColorMod(text.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(text.texture, Channel(color.a));
  SDL_RenderCopyF(renderer_, text.texture, nullptr, &r);
  ++stats_.drawCalls;
}

}  // namespace Platform
