#include "platform/render/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/PointerEvents.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/PixelRound.h"
#include "platform/render/WidgetPainter.h"
#include "platform/ui/LayoutGroup.h"

namespace Platform {
namespace {

// Clamping first keeps the conversion in range: 0.5 becomes 128, and 1.7 becomes 255 instead of
// wrapping.
Uint8 Channel(float v) {
  return Uint8(RoundToInt(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Output pixels covered by a rectangle, rounded outwards so that adjacent clips do not leave a
// one-pixel gap between them.
SDL_Rect PixelBounds(const Rect& r) {
  int x0 = int(std::floor(r.x));
  int y0 = int(std::floor(r.y));
  // The far edge is rounded by itself rather than the width: x 10.4 with width 5.2 covers pixels
  // 10 to 16, six in all.
  int x1 = int(std::ceil(r.x + r.w));
  int y1 = int(std::ceil(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Overlaps(const SDL_FRect& a, const SDL_Rect& b) {
  // Strict comparisons: rectangles that merely touch do not overlap.
  return a.x < float(b.x + b.w) && a.y < float(b.y + b.h) && a.x + a.w > float(b.x) &&
         a.y + a.h > float(b.y);
}

// `a` (output pixels) grown by `margin` on every side overlaps `b`.
bool Near(const Rect& a, const SDL_Rect& b, float margin) {
  return Overlaps(SDL_FRect{a.x - margin, a.y - margin, a.w + 2 * margin, a.h + 2 * margin}, b);
}

// How far outside its rectangle a widget may draw: a glow is cut at this many output pixels.
constexpr int kMaxGlow = 128;

Color Times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A fill cuts the same fraction off the picture and off the rectangle, so the visible part keeps
// its size and place instead of being squeezed.
void CutByFill(Rect& dst, Rect& src, const SceneDrawer::Fill& fill) {
  using Method = SceneDrawer::Fill::Method;
  // Callers have already turned away amounts of zero or less, so only the upper end needs
  // limiting.
  float amount = std::min(fill.amount, 1.0f);
  if (amount >= 1.0f) return;
  if (fill.method == Method::Horizontal) {
    float keep = dst.w * amount;
    float keepSrc = src.w * amount;
    // Filling from the end moves the start forward by the part cut away: a width of 200 at 0.25
    // moves x by 150 and keeps 50.
    if (fill.fromEnd) {
      dst.x += dst.w - keep;
      src.x += src.w - keepSrc;
    }
    dst.w = keep;
    src.w = keepSrc;
  } else if (fill.method == Method::Vertical) {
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

// Points on each quarter circle of a rounded corner of `radius` pixels (besides its first).
int ArcSteps(float radius) {
  return std::clamp(int(radius / 2.0f) + 2, 3, 16);
}

// Output pixels of a length in canvas units: at least one for anything visible at all.
int Pixels(float units, float pixelsPerUnit) {
  if (units <= 0.0f) return 0;
  return std::max(1, int(std::lround(units * pixelsPerUnit)));
}

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, FontLibrary& fonts, bool keepReleasedPixels)
    : renderer_(renderer),
      textures_(renderer, keepReleasedPixels),
      texts_(renderer, fonts),
      shapes_(renderer) {}

void SceneDrawer::DrawDirectlyInto(SDL_Surface* target) {
  direct_ = target && target->format->BytesPerPixel == 4 ? target : nullptr;
  const bool blends = direct_ && direct_->format->format == SDL_PIXELFORMAT_RGBA32;
  texts_.KeepPixels(blends);
  shapes_.KeepPixels(blends);
  textures_.KeepPixels(blends);
}

void SceneDrawer::OnDeviceReset() {
  invalid_ = true;
  textures_.OnDeviceReset();
  texts_.OnDeviceReset();
  shapes_.OnDeviceReset();
}

void SceneDrawer::ApplyClip(const Clip& clip) {
  if (clip.rect.x == appliedClip_.x && clip.rect.y == appliedClip_.y &&
      clip.rect.w == appliedClip_.w && clip.rect.h == appliedClip_.h) {
    return;
  }
  appliedClip_ = clip.rect;
  list_->SetClip(&appliedClip_);
}

bool SceneDrawer::Draw(Engine& engine) {
  stats_ = {};
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  letterbox_ = Letterbox::Fit(ow, oh);
  DrawList& list = lists_[current_];
  list_ = &list;
  list.Begin(ow, oh);
  // What the caches let go of while the walk runs may still be drawn by what it has written.
  textures_.HoldReleased();

  Clip canvas{PixelBounds(letterbox_.CanvasArea()), false, false};
  canvas.rect.w = std::min(canvas.rect.w, ow - canvas.rect.x);
  canvas.rect.h = std::min(canvas.rect.h, oh - canvas.rect.y);
  // The letterbox bars are black; when the canvas fills the whole output there are none, and its
  // own fill below covers every pixel.
  const bool canvasCoversOutput = letterbox_.scale > 0.0f && canvas.rect.x <= 0 &&
                                  canvas.rect.y <= 0 && canvas.rect.x + canvas.rect.w >= ow &&
                                  canvas.rect.y + canvas.rect.h >= oh;
  if (!canvasCoversOutput) list.Clear(SDL_Color{0, 0, 0, 255});
  if (letterbox_.scale > 0.0f) {
    appliedClip_ = {0, 0, -1, -1};
    ApplyClip(canvas);
    // The canvas's own colour is filled in just before the first drawing, unless that drawing is
    // an opaque fill of the whole canvas (a screen's background) that would cover it.
    backgroundRect_ = canvas.rect;
    backgroundPending_ = true;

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
    // Lifted subtrees over everything, clipped by the canvas only (as they are hit).
    drawingLifted_ = true;
    for (const Lifted& l : lifted_) {
      ApplyClip(canvas);
      DrawObject(l.object, l.parent, l.parentLocal, canvas, l.alpha);
    }
    drawingLifted_ = false;
    lifted_.clear();
    PaintBackground();
  }
  // Every output pixel is painted (cleared, or covered by the canvas and its background), so a
  // list equal to the one last sent, over the same textures, would leave the same pixels.
  const std::uint64_t changes = textures_.Changes() + texts_.Changes() + shapes_.Changes();
  const bool same = !invalid_ && changes == sentChanges_ && list.SameAs(lists_[1 - current_]);
  if (!same) {
    list.Send(renderer_, direct_);
    current_ = 1 - current_;
    sentChanges_ = changes;
    invalid_ = false;
  }
  stats_.repainted = !same;
  list_ = nullptr;
  textures_.ReleaseHeld();
  stats_.textureUploads = textures_.UploadsThisFrame();
  stats_.textUploads = texts_.UploadsThisFrame();
  stats_.shapeUploads = shapes_.UploadsThisFrame();
  stats_.exactCopiesMade = textures_.ExactCopiesThisFrame();
  stats_.exactCopyDraws = textures_.ExactDrawsThisFrame();
  textures_.EndFrame();
  texts_.EndFrame();
  shapes_.EndFrame();
  stats_.exactCopiesHeld = textures_.ExactCopiesHeld();
  return !same;
}

void SceneDrawer::PaintBackground() {
  if (!backgroundPending_) return;
  backgroundPending_ = false;
  list_->SetClip(&backgroundRect_);
  list_->Fill(backgroundRect_, false,
              SDL_Color{Channel(background_.r), Channel(background_.g), Channel(background_.b), 255});
  list_->SetClip(&appliedClip_);
}

void SceneDrawer::DrawObject(GameObject* object, const Transform2D& parent, const Rect& parentLocal,
                             const Clip& clip, float alpha) {
  ++stats_.objectsWalked;
  if (!object->ActiveSelf() || object->IsDestroying() || clip.empty) return;
  if (!drawingLifted_ && object->MayLift()) {
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
      Component* c = object->ComponentAt(i);
      if (!c->Enabled() || c->IsDestroying() || !WidgetPainter::KindOf(*c).lifter) continue;
      if (dynamic_cast<LayerLifter*>(c)->LiftsSubtree()) {
        lifted_.push_back({object, parent, parentLocal, alpha});
        return;
      }
    }
  }
  // The same placement as GameObject::LocalToWorld, carried down the walk instead of recomputed
  // from the root for every object.
  const RectTransform& rt = object->Rect();
  Rect local = rt.LocalRectIn(parentLocal);
  Vec2 pivot{local.x + local.w * rt.pivot.x, local.y + local.h * rt.pivot.y};
  Transform2D transform{parent.Apply(pivot) - (pivot * rt.localScale) * parent.scale,
                        parent.scale * rt.localScale};
  Rect world = transform.Apply(local);

  // Culling. A widget draws inside its rectangle and at most kMaxGlow pixels around it, so one
  // farther from the clip than that is not painted. Inside a masking viewport (a scroll view's
  // list) an object farther from the viewport than its own larger side is skipped with everything
  // under it: the items scrolled out of view cost nothing, however many there are. A child that
  // reaches out of such an object by more than the object's size would be skipped with it; a
  // zero-size object (a mere container) is never skipped this way.
  const Rect out = letterbox_.ToOutput(world);
  if (clip.masked && out.w > 0 && out.h > 0 &&
      !Near(out, clip.rect, std::max(float(kMaxGlow), std::max(out.w, out.h)))) {
    return;
  }
  const bool paints = Near(out, clip.rect, float(kMaxGlow));

  alpha *= WidgetPainter::OwnAlpha(object);
  if (alpha <= 0.0f) return;

  bool clips = false;
  const LayoutGroup* arranger = nullptr;
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    Component* c = object->ComponentAt(i);
    if (!c->Enabled() || c->IsDestroying()) continue;
    const WidgetPainter::Kind kind = WidgetPainter::KindOf(*c);
    if (kind.clipper && dynamic_cast<ChildClipper*>(c)->ClipsChildren()) clips = true;
    if (kind.arranger) arranger = static_cast<LayoutGroup*>(c);
    if (paints) WidgetPainter::Paint(*this, c, kind, world, transform.scale.y, alpha);
  }

  Clip inner = clip;
  if (clips) {
    inner.masked = true;
    SDL_Rect mine = PixelBounds(out);
    SDL_Rect both;
    inner.empty = !SDL_IntersectRect(&clip.rect, &mine, &both);
    inner.rect = inner.empty ? SDL_Rect{0, 0, 0, 0} : both;
    if (inner.empty) return;
  }
  std::size_t first = 0, last = object->ChildCount();
  if (arranger && inner.masked) ChildrenInView(*arranger, transform, local, inner, first, last);
  for (std::size_t i = first; i < last; ++i) {
    ApplyClip(inner);
    DrawObject(object->Child(i), transform, local, inner, alpha);
  }
  ApplyClip(clip);
}

// Inside a masking viewport the walk skips every child farther from the viewport than its own
// larger side (see DrawObject). Children a layout group placed, and that still stand there, are
// found by the group without looking at the others: the viewport is taken back to the group's
// own coordinates and the group names a range of children holding every one the walk would not
// skip. A list of thousands then costs what its visible part costs.
void SceneDrawer::ChildrenInView(const LayoutGroup& group, const Transform2D& transform,
                                 const Rect& local, const Clip& clip, std::size_t& first,
                                 std::size_t& last) const {
  const float sx = transform.scale.x * letterbox_.scale;
  const float sy = transform.scale.y * letterbox_.scale;
  if (!(sx > 0) || !(sy > 0)) return;
  // Output pixels to the group's coordinates (relative to the top-left of its rectangle).
  const Rect area{(float(clip.rect.x) - letterbox_.offsetX - transform.origin.x * letterbox_.scale) /
                          sx - local.x,
                  (float(clip.rect.y) - letterbox_.offsetY - transform.origin.y * letterbox_.scale) /
                          sy - local.y,
                  float(clip.rect.w) / sx, float(clip.rect.h) / sy};
  const float margin = float(kMaxGlow) / std::min(sx, sy);
  const float stretch = std::max(sx, sy) / std::min(sx, sy);
  std::size_t f, l;
  if (!group.ChildrenNear(area, margin, stretch, f, l)) return;
  first = std::min(f, last);
  last = std::min(l, last);
}

void SceneDrawer::FillRect(const Rect& world, Color color) {
  if (color.a <= 0.0f) return;
  FillOutput(letterbox_.ToOutput(world), color);
}

void SceneDrawer::FillOutput(const Rect& o, Color color) {
  SDL_FRect r{o.x, o.y, o.w, o.h};
  if (!Overlaps(r, appliedClip_)) return;
  // An opaque fill replaces what is below: without blending, which SDL's software renderer does
  // several times faster (it blends every pixel of a blended fill, even an opaque one).
  const bool blend = color.a < 1.0f;
  if (backgroundPending_ && !blend && r.x <= float(backgroundRect_.x) &&
      r.y <= float(backgroundRect_.y) &&
      r.x + r.w >= float(backgroundRect_.x + backgroundRect_.w) &&
      r.y + r.h >= float(backgroundRect_.y + backgroundRect_.h) &&
      appliedClip_.x <= backgroundRect_.x && appliedClip_.y <= backgroundRect_.y &&
      appliedClip_.x + appliedClip_.w >= backgroundRect_.x + backgroundRect_.w &&
      appliedClip_.y + appliedClip_.h >= backgroundRect_.y + backgroundRect_.h) {
    backgroundPending_ = false;  // this fill covers the whole canvas
  }
  PaintBackground();
  list_->Fill(r, blend,
              SDL_Color{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)});
  ++stats_.drawCalls;
}

DrawList::Modes SceneDrawer::ModesFor(bool blend, Color color) {
  return {blend, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

void SceneDrawer::DrawImage(const std::shared_ptr<Texture>& texture, const Rect* sourceRect,
                            const Rect& world, Color color, const Fill& fill) {
  if (color.a <= 0.0f || fill.amount <= 0.0f) return;
  Rect dst = world;
  if (!texture) {
    Rect none{0, 0, 0, 0};
    CutByFill(dst, none, fill);
    FillRect(dst, color);
    return;
  }
  // Culled before uploading: a picture that is scrolled out of view costs nothing.
  Rect o = letterbox_.ToOutput(world);
  if (!Overlaps(SDL_FRect{o.x, o.y, o.w, o.h}, appliedClip_)) return;
  const Rect whole{0, 0, float(texture->Width()), float(texture->Height())};
  Rect src = sourceRect ? sourceRect->Intersect(whole) : whole;
  if (src.w <= 0 || src.h <= 0) return;
  if (fill.amount < 1.0f) {
    CutByFill(dst, src, fill);
    o = letterbox_.ToOutput(dst);
  }
  if (o.w <= 0 || o.h <= 0) return;
  // The whole output pixels the picture covers (edges rounded, so neighbours meet without gaps).
  const int x0 = RoundToInt(o.x), y0 = RoundToInt(o.y);
  const SDL_Rect at{x0, y0, RoundToInt(o.x + o.w) - x0, RoundToInt(o.y + o.h) - y0};
  const TextureCache::Drawable d = textures_.ForSize(texture, src, o.w, o.h, at.w, at.h);
  if (!d.texture) return;
  PaintBackground();
  const DrawList::Modes modes = ModesFor(!d.opaque || color.a < 1.0f, color);
  if (d.exact) {
    // A copy of exactly the covered size: 1:1 onto those pixels, no scaling at all.
    list_->Copy(d.texture, modes, &d.source, at, d.pixels);
  } else {
    list_->Copy(d.texture, modes, &d.source, SDL_FRect{o.x, o.y, o.w, o.h}, d.pixels);
  }
  ++stats_.drawCalls;
}

void SceneDrawer::DrawText(const Rect& world, std::string_view markup, Color color, float fontSize,
                           float scale, TextAlignment alignment, bool richText, bool wrap,
                           bool bold, bool ellipsis) {
  if (markup.empty() || color.a <= 0.0f) return;
  Rect o = letterbox_.ToOutput(world);
  if (o.w <= 0 || o.h <= 0) return;
  int pixelSize = int(std::lround(fontSize * scale * letterbox_.scale));
  if (pixelSize < FontLibrary::MinSize) return;  // too small to read: draw nothing
  // Out of view: not laid out at all. Text is laid out inside its rectangle; lines more than it
  // holds reach past it, here allowed as far again as it is high.
  if (!Overlaps(SDL_FRect{o.x, o.y - o.h, o.w, o.h * 3}, appliedClip_)) return;
  auto align = alignment.horizontal == 0   ? TextLayout::Align::Left
               : alignment.horizontal == 1 ? TextLayout::Align::Center
                                           : TextLayout::Align::Right;
  int wrapWidth = wrap ? std::max(1, int(std::floor(o.w))) : 0;
  const TextCache::Rendered& text = texts_.Get(markup, color, int(std::lround(fontSize)), pixelSize,
                                               wrapWidth, align, richText, bold, ellipsis);
  if (!text.texture) return;
  float x = o.x;
  if (alignment.horizontal == 1) x = o.x + (o.w - float(text.width)) / 2.0f;
  if (alignment.horizontal == 2) x = o.x + o.w - float(text.width);
  float y = o.y;
  if (alignment.vertical == 1) y = o.y + (o.h - float(text.height)) / 2.0f;
  if (alignment.vertical == 2) y = o.y + o.h - float(text.height);
  // Whole pixels: text drawn at a fractional offset would be resampled and blur.
  SDL_FRect r{std::round(x) + float(text.ink.x), std::round(y) + float(text.ink.y),
              float(text.ink.w), float(text.ink.h)};
  if (!Overlaps(r, appliedClip_)) return;
  PaintBackground();
  list_->Copy(text.texture, DrawList::Modes{true, 255, 255, 255, Channel(color.a)}, nullptr, r,
              text.pixels);
  ++stats_.drawCalls;
}

void SceneDrawer::DrawShape(const std::shared_ptr<Texture>& texture, const Rect* sourceRect,
                            const Rect& world, float scale, const Shape& shape, const Fill& fill) {
  if (fill.amount <= 0.0f || shape.modulate.a <= 0.0f) return;
  Rect dst = world;
  Rect src{0, 0, 0, 0};
  if (texture) {
    Rect whole{0, 0, float(texture->Width()), float(texture->Height())};
    src = sourceRect ? sourceRect->Intersect(whole) : whole;
    if (src.w <= 0 || src.h <= 0) return;
  }
  CutByFill(dst, src, fill);

  // Whole output pixels: the nine slices then meet without gaps or double-blended seams.
  Rect o = letterbox_.ToOutput(dst);
  int x0 = int(std::lround(o.x)), y0 = int(std::lround(o.y));
  int x1 = int(std::lround(o.x + o.w)), y1 = int(std::lround(o.y + o.h));
  SDL_Rect at{x0, y0, x1 - x0, y1 - y0};
  if (at.w <= 0 || at.h <= 0) return;
  const float pixelsPerUnit = scale * letterbox_.scale;
  const int half = std::min(at.w, at.h) / 2;
  const int radius = std::min(Pixels(shape.radius, pixelsPerUnit), half);
  const int border =
      shape.borderColor.a > 0.0f ? std::min(Pixels(shape.border, pixelsPerUnit), half) : 0;
  // A glow wider than kMaxGlow would only cost a large tile: it has faded out long before.
  const int glow =
      shape.glowColor.a > 0.0f ? std::min(Pixels(shape.glow, pixelsPerUnit), kMaxGlow) : 0;
  SDL_FRect reach{float(at.x - glow), float(at.y - glow), float(at.w + 2 * glow),
                  float(at.h + 2 * glow)};
  if (!Overlaps(reach, appliedClip_)) return;

  // The glow's middle lies under the body, clear of its rounded corners: where the body is opaque
  // it would only be painted over (a blended stretch of the whole widget in software).
  auto drawGlow = [&](bool bodyOpaque) {
    if (glow <= 0) return;
    SDL_Rect around{at.x - glow, at.y - glow, at.w + 2 * glow, at.h + 2 * glow};
    // Over an opaque body only the halo outside it and the band's width inside it can show (a
    // translucent band lets the glow through). A shape with neither fill nor picture is a frame
    // around what lies below it (a card's glow drawn over the card): its glow leaves the middle
    // clear too.
    const bool covered = bodyOpaque && radius >= border;
    const bool middle = (texture || shape.fill.a > 0.0f) && !covered;
    const Color alpha{1, 1, 1, shape.glowColor.a};
    const ShapeCache::Tinted t =
        shapes_.GlowTinted(radius, glow, shape.glowColor, Times(alpha, shape.modulate));
    DrawNineSlice(t.tile, around, t.tint, middle, covered ? glow + border : -1);
  };
  if (!texture) {
    drawGlow(Times(shape.fill, shape.modulate).a >= 1.0f);
    // One tile holds the inside and the border; a one-colour tile is a mask tinted here.
    Color tint = border > 0 ? shape.modulate : Times(shape.fill, shape.modulate);
    if (border > 0 || shape.fill.a > 0.0f) {
      const ShapeCache::Tinted t =
          shapes_.BodyTinted(radius, border, shape.fill, shape.borderColor, tint);
      DrawNineSlice(t.tile, at, t.tint, true);
    }
    return;
  }
  {
    const Color tint = Times(shape.fill, shape.modulate);
    // Under a border the picture reaches to the middle of the band, so its hard polygon edge is
    // covered by the band's smooth one.
    const float inset = float(border) / 2.0f;
    const Rect inner{float(at.x) + inset, float(at.y) + inset, float(at.w) - 2 * inset,
                     float(at.h) - 2 * inset};
    // The picture is laid over whole output pixels, one column and row further under an odd band
    // than the polygon reaches: a copy of exactly that size then meets the output pixel for pixel
    // while the polygon's edges stay where they were.
    const int lo = border / 2;
    const SDL_Rect mapped{at.x + lo, at.y + lo, at.w - 2 * lo, at.h - 2 * lo};
    const TextureCache::Drawable d =
        mapped.w > 0 && mapped.h > 0
            ? textures_.ForSize(texture, src, float(mapped.w), float(mapped.h), mapped.w, mapped.h)
            : TextureCache::Drawable{};
    drawGlow(d.texture && d.opaque && tint.a >= 1.0f);
    if (d.texture) {
      const float innerRadius = std::max(float(radius) - inset, 0.0f);
      DrawRoundedCopy(d, ModesFor(!d.opaque || tint.a < 1.0f, tint), mapped, inner, innerRadius,
                      innerRadius > 0.0f ? radius - lo : 0, tint);
    }
  }
  if (border > 0) {
    // Inside the band the tile is clear: its edges are drawn only as deep as the band (and the
    // pixel its smooth inner edge may reach into).
    const ShapeCache::Tinted t =
        shapes_.BodyTinted(radius, border, Color{0, 0, 0, 0}, shape.borderColor, shape.modulate);
    DrawNineSlice(t.tile, at, t.tint, false, border + 1);
  }
}

void SceneDrawer::DrawNineSlice(const ShapeCache::Tile& tile, const SDL_Rect& at, Color color,
                                bool middle, int edgeDepth) {
  if (!tile.texture || color.a <= 0.0f) return;
  PaintBackground();
  tileModes_ = ModesFor(true, color);
  const int m = tile.corner, k = std::max(tile.straight, 1);
  const int n = 2 * m + k;
  struct Span {
    int source, sourceLength, start, length;
  };
  // Corners keep their pixels (cut down for a widget smaller than two corners); the middle strip
  // of k pixels is repeated over the rest.
  auto spans = [&](int start, int length, Span out[3]) {
    int first = std::min(m, length / 2);
    int last = std::min(m, length - first);
    int between = length - first - last;
    out[0] = {0, first, start, first};
    out[1] = {m, k, start + first, between};
    out[2] = {n - last, last, start + first + between, last};
  };
  Span columns[3], rows[3];
  spans(at.x, at.w, columns);
  spans(at.y, at.h, rows);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (rows[r].length <= 0 || columns[c].length <= 0) continue;
      if (r == 1 && c == 1) {
        // The very middle is one colour: a fill.
        if (middle) {
          const Rect inside{float(columns[1].start), float(rows[1].start), float(columns[1].length),
                            float(rows[1].length)};
          const Color fill = Times(tile.middle, color);
          if (fill.a > 0.0f) FillOutput(inside, fill);
        }
        continue;
      }
      SDL_Rect source{columns[c].source, rows[r].source, columns[c].sourceLength,
                      rows[r].sourceLength};
      SDL_Rect target{columns[c].start, rows[r].start, columns[c].length, rows[r].length};
      // An edge strip, cut to the depth from the outer edge that shows: its outer rows (or
      // columns) stay as they are.
      if (edgeDepth >= 0 && (r == 1) != (c == 1)) {
        int& across = r == 1 ? target.w : target.h;
        int& sourceAcross = r == 1 ? source.w : source.h;
        const int cut = std::max(0, across - edgeDepth);
        if (r == 2 || c == 2) {  // the far edges keep their outer (last) rows or columns
          (r == 1 ? target.x : target.y) += cut;
          (r == 1 ? source.x : source.y) += cut;
        }
        across -= cut;
        sourceAcross -= cut;
        if (across <= 0) continue;
      }
      SDL_Rect visible;
      if (!SDL_IntersectRect(&target, &appliedClip_, &visible)) continue;
      if ((r == 1) != (c == 1) && tile.edges) {
        DrawEdge(tile, r == 1 ? (c == 0 ? 3 : 1) : (r == 0 ? 0 : 2), source, target, color);
      } else {
        CopyPieces(tile, source, target);
      }
    }
  }
}

void SceneDrawer::CopyPieces(const ShapeCache::Tile& tile, const SDL_Rect& source,
                             const SDL_Rect& target) {
  // Copied 1:1 (SDL's software renderer blends a scaled copy several times slower): an edge as
  // pieces of the straight strip along its length, the last one cut short; a corner whole.
  const int m = tile.corner, k = std::max(tile.straight, 1);
  const bool alongX = source.x == m && source.w == k && source.w != target.w;
  const bool alongY = source.y == m && source.h == k && source.h != target.h;
  const int length = alongX ? target.w : alongY ? target.h : 0;
  for (int done = 0; done < std::max(length, 1); done += k) {
    SDL_Rect from = source, to = target;
    if (alongX) from.w = to.w = std::min(k, length - done), to.x += done;
    if (alongY) from.h = to.h = std::min(k, length - done), to.y += done;
    SDL_Rect shown;
    if (!SDL_IntersectRect(&to, &appliedClip_, &shown)) continue;
    list_->Copy(tile.texture, tileModes_, &from, to, tile.pixels);
    ++stats_.drawCalls;
  }
}

void SceneDrawer::DrawEdge(const ShapeCache::Tile& tile, int side, const SDL_Rect& source,
                           const SDL_Rect& target, Color color) {
  // The strip's lines along the edge, outer to inner or inner to outer by side: each is one
  // colour all along. Clear lines are left out, opaque ones are fills (several times cheaper in
  // software than a blended copy, and the same pixels: an opaque pixel blended replaces what is
  // below), and the rest is copied.
  const std::vector<std::uint32_t>& depths = (*tile.edges)[std::size_t(side)];
  const bool acrossY = side == 0 || side == 2;
  const int n = 2 * tile.corner + std::max(tile.straight, 1);
  const int from = acrossY ? source.y : source.x;
  const int count = acrossY ? source.h : source.w;
  const int tr = Channel(color.r), tg = Channel(color.g), tb = Channel(color.b);
  const int ta = Channel(color.a);
  // The colour a line shows (SDL's modulation: each channel times the tint, divided by 255) and
  // whether it is opaque; 0 when clear.
  auto line = [&](int i, bool& opaque) -> std::uint32_t {
    const int s = from + i;
    const int depth = side == 0 || side == 3 ? s : n - 1 - s;
    if (depth < 0 || depth >= int(depths.size())) {
      opaque = false;
      return 0xffffffffu;  // not known: copied
    }
    const std::uint32_t p = depths[std::size_t(depth)];
    const int a = int(p & 0xff) * ta / 255;
    opaque = a == 255;
    if (a == 0) return 0;
    return std::uint32_t(int(p >> 24) * tr / 255) << 24 |
           std::uint32_t(int((p >> 16) & 0xff) * tg / 255) << 16 |
           std::uint32_t(int((p >> 8) & 0xff) * tb / 255) << 8 | std::uint32_t(a);
  };
  auto part = [&](const SDL_Rect& r, int i, int len) {
    SDL_Rect out = r;
    (acrossY ? out.y : out.x) += i;
    (acrossY ? out.h : out.w) = len;
    return out;
  };
  int i = 0;
  while (i < count) {
    bool opaque = false;
    const std::uint32_t c = line(i, opaque);
    int j = i + 1;
    if (opaque) {
      bool o = false;
      while (j < count && line(j, o) == c && o) ++j;
      const SDL_Rect to = part(target, i, j - i);
      FillOutput(Rect{float(to.x), float(to.y), float(to.w), float(to.h)},
                 Color{float(c >> 24) / 255.0f, float((c >> 16) & 0xff) / 255.0f,
                       float((c >> 8) & 0xff) / 255.0f, 1.0f});
    } else if (c != 0) {
      bool o = false;
      std::uint32_t next = 0;
      while (j < count && (next = line(j, o)) != 0 && !o) ++j;
      CopyPieces(tile, part(source, i, j - i), part(target, i, j - i));
    } else {
      bool o = false;
      while (j < count && line(j, o) == 0) ++j;
    }
    i = j;
  }
}

void SceneDrawer::DrawRoundedTexture(SDL_Texture* texture, DrawList::Modes modes,
                                     Vec2 textureSize, const Rect& source, const Rect& at,
                                     const Rect& mapped, float radius, Color color,
                                     int onlyCorner) {
  if (color.a <= 0.0f || at.w <= 0 || at.h <= 0) return;
  PaintBackground();
  radius = std::min({radius, at.w / 2.0f, at.h / 2.0f});
  const int steps = ArcSteps(radius);
  const SDL_Color c{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
  auto vertex = [&](float x, float y) {
    float u = (source.x + (x - mapped.x) / mapped.w * source.w) / textureSize.x;
    float v = (source.y + (y - mapped.y) / mapped.h * source.h) / textureSize.y;
    return SDL_Vertex{{x, y}, c, {u, v}};
  };
  vertices_.clear();
  indices_.clear();
  vertices_.push_back(vertex(at.x + at.w / 2.0f, at.y + at.h / 2.0f));
  // Corner centres clockwise from the top left, each arc a quarter turn (y grows downwards).
  const Vec2 centres[4] = {{at.x + radius, at.y + radius},
                           {at.x + at.w - radius, at.y + radius},
                           {at.x + at.w - radius, at.y + at.h - radius},
                           {at.x + radius, at.y + at.h - radius}};
  constexpr float kQuarter = 1.5707963f;
  for (int corner = 0; corner < 4; ++corner) {
    if (onlyCorner >= 0 && corner != onlyCorner) continue;
    float start = kQuarter * float(corner + 2);
    for (int i = 0; i <= steps; ++i) {
      float a = start + kQuarter * float(i) / float(steps);
      vertices_.push_back(vertex(centres[corner].x + radius * std::cos(a),
                                 centres[corner].y + radius * std::sin(a)));
    }
  }
  const int outline = int(vertices_.size()) - 1;
  // One corner alone is an open fan; the whole outline closes.
  for (int i = 0; i < (onlyCorner >= 0 ? outline - 1 : outline); ++i) {
    indices_.push_back(0);
    indices_.push_back(1 + i);
    indices_.push_back(1 + (i + 1) % outline);
  }
  list_->Geometry(texture, modes, vertices_, indices_);
  ++stats_.drawCalls;
}

void SceneDrawer::DrawRoundedCopy(const TextureCache::Drawable& d, DrawList::Modes modes,
                                  const SDL_Rect& mapped, const Rect& at, float radius, int corner,
                                  Color color) {
  if (color.a <= 0.0f || mapped.w <= 0 || mapped.h <= 0) return;
  PaintBackground();
  corner = std::clamp(corner, 0, std::min(mapped.w / 2, mapped.h / 2));
  // Three rectangles copied (1:1 from a copy of exactly this size): the full-width middle, and
  // the top and bottom strips between the corner squares. Neighbouring parts share their source
  // edges, so a scaled picture shows no seam.
  const float sx = float(d.source.w) / float(mapped.w), sy = float(d.source.h) / float(mapped.h);
  auto sourceX = [&](int x) {
    return d.exact ? d.source.x + x : RoundToInt(float(d.source.x) + float(x) * sx);
  };
  auto sourceY = [&](int y) {
    return d.exact ? d.source.y + y : RoundToInt(float(d.source.y) + float(y) * sy);
  };
  const int midW = mapped.w - 2 * corner, midH = mapped.h - 2 * corner;
  const SDL_Rect parts[3] = {{0, corner, mapped.w, midH},
                             {corner, 0, midW, corner},
                             {corner, mapped.h - corner, midW, corner}};
  for (const SDL_Rect& part : parts) {
    if (part.w <= 0 || part.h <= 0) continue;
    const SDL_Rect to{mapped.x + part.x, mapped.y + part.y, part.w, part.h};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&to, &appliedClip_, &visible)) continue;
    const int x0 = sourceX(part.x), y0 = sourceY(part.y);
    const SDL_Rect from{x0, y0, std::max(1, sourceX(part.x + part.w) - x0),
                        std::max(1, sourceY(part.y + part.h) - y0)};
    list_->Copy(d.texture, modes, &from, to, d.exact ? d.pixels : DrawList::Pixels{});
    ++stats_.drawCalls;
  }
  if (corner <= 0) return;
  // Each corner square: the polygon of the picture drawn whole, that corner's fan only, clipped to
  // the square, so the rounded edge covers exactly the pixels it always did.
  const SDL_Rect squares[4] = {
      {mapped.x, mapped.y, corner, corner},
      {mapped.x + mapped.w - corner, mapped.y, corner, corner},
      {mapped.x + mapped.w - corner, mapped.y + mapped.h - corner, corner, corner},
      {mapped.x, mapped.y + mapped.h - corner, corner, corner}};
  int tw = 0, th = 0;
  SDL_QueryTexture(d.texture, nullptr, nullptr, &tw, &th);
  const SDL_Rect outer = appliedClip_;
  const Rect source{float(d.source.x), float(d.source.y), float(d.source.w), float(d.source.h)};
  const Rect over{float(mapped.x), float(mapped.y), float(mapped.w), float(mapped.h)};
  bool clipped = false;
  for (int k = 0; k < 4; ++k) {
    SDL_Rect clip;
    if (!SDL_IntersectRect(&squares[k], &outer, &clip)) continue;
    list_->SetClip(&clip);
    clipped = true;
    DrawRoundedTexture(d.texture, modes, {float(tw), float(th)}, source, at, over, radius, color,
                       k);
  }
  if (clipped) list_->SetClip(&outer);
}

}  // namespace Platform
