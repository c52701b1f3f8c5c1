#pragma once
// The one drawing code path of the app: walks the loaded scenes (in load order, then the
// persistent objects on top), depth first with later siblings on top, skipping inactive objects,
// and draws each widget through an SDL_Renderer. The window and the headless screenshot use it
// alike, the first with the window's renderer, the second with a software renderer on a surface.
//
// The reference canvas is letterboxed into the renderer's output (Letterbox); coordinates are
// mapped here rather than with SDL_RenderSetLogicalSize so that text is rasterised at the size it
// is shown (sharp on high-density displays) and pointer mapping uses exactly the same numbers.
//
// Clipping: an object with an active ChildClipper (a scroll view's viewport mask) clips its
// descendants to its rectangle through SDL_RenderSetClipRect; clips nest by intersection, and
// nothing is ever drawn outside the canvas (the letterbox bars stay clear). Objects out of view are
// culled before they are painted (see DrawObject): those inside a masking viewport with everything
// under them.
//
// The walk writes a DrawList, sent to the renderer after it. A frame that would draw exactly what
// the last one sent (a still screen) sends nothing: the output still holds those pixels. Whatever
// else may disturb them (a window's exposure or size, a lost device, a read of the pixels from a
// renderer whose back buffer is gone after a present) calls Invalidate first.
#include <SDL.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/render/FrameStats.h"
#include "platform/render/Letterbox.h"
#include "platform/render/ShapeCache.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextureCache.h"

namespace Platform {

class FontLibrary;
class LayoutGroup;

class SceneDrawer {
 public:
  // `keepReleasedPixels`: see TextureCache (true for renderers that can lose their device).
  SceneDrawer(SDL_Renderer* renderer, FontLibrary& fonts, bool keepReleasedPixels);

  // Draws the engine's current state into the output (does not present). False when the output
  // already held exactly that and nothing was sent: there is nothing new to present.
  bool Draw(Engine& engine);
  // The output no longer holds what was drawn last: the next Draw sends its list whatever it is.
  void Invalidate() { invalid_ = true; }
  // `target` is the surface the renderer (SDL's software renderer) draws into, null for none:
  // opaque fills are then written into it directly, and on an RGBA32 surface the plain blended
  // copies of texts and shape tiles too (see DrawList::Send). Only four-byte pixels are taken.
  // For blending, call it before the first Draw: the caches keep the pixels of what they make
  // from then on.
  void DrawDirectlyInto(SDL_Surface* target);
  // The renderer lost its textures (SDL_RENDER_DEVICE_RESET or SDL_RENDER_TARGETS_RESET).
  void OnDeviceReset();

  const Letterbox& CurrentLetterbox() const { return letterbox_; }
  const FrameStats& LastFrame() const { return stats_; }
  TextureCache& Textures() { return textures_; }
  TextCache& Texts() { return texts_; }
  ShapeCache& Shapes() { return shapes_; }

  // The colour of the canvas behind everything (the bars are always black).
  void SetBackground(Color color) { background_ = color; }

  // --- drawing primitives for the widgets (canvas coordinates; clipped and letterboxed) ---------
  struct Fill {
    enum class Method { None, Horizontal, Vertical };
    Method method = Method::None;
    // The edge the fill grows from: false the left (horizontal) or top (vertical) edge, true the
    // right or bottom edge.
    bool fromEnd = false;
    float amount = 1.0f;
  };
  struct TextAlignment {
    int horizontal = 0;  // 0 left, 1 centre, 2 right
    int vertical = 0;    // 0 top, 1 middle, 2 bottom
  };
  void FillRect(const Rect& world, Color color);
  // A picture (all of `texture`, or `sourceRect` of it in texture pixels, clipped to its current
  // size), tinted by `color`, cut by `fill`. Without a texture: a plain rectangle of `color`.
  // A large picture shown small is drawn from the texture cache's copy at exactly its whole-pixel
  // size once that size has held for a few frames (before that, from a halving copy; see
  // TextureCache).
  void DrawImage(const std::shared_ptr<Texture>& texture, const Rect* sourceRect, const Rect& world,
                 Color color, const Fill& fill);
  // The rounded look of a picture widget, in canvas units at the object's own scale 1 (`scale`
  // is its accumulated scale). `fill` colours the inside (or tints the picture), the border is
  // drawn inside the edge, the glow outside it, behind; `modulate` (a button's tint and the
  // alpha of groups above) multiplies all three.
  struct Shape {
    float radius = 0, border = 0, glow = 0;
    Color fill;
    Color borderColor{0, 0, 0, 0};
    Color glowColor{0, 0, 0, 0};
    Color modulate{1, 1, 1, 1};
  };
  // Like DrawImage, with the picture (if any) clipped to the rounded rectangle. Shapes are drawn
  // on whole output pixels, so straight edges stay sharp. The picture comes from the texture
  // cache's copies like DrawImage's, for the whole pixels it is laid over inside the border.
  void DrawShape(const std::shared_ptr<Texture>& texture, const Rect* sourceRect, const Rect& world,
                 float scale, const Shape& shape, const Fill& fill);
  // Text inside `world`, at `fontSize` canvas units times `scale`, wrapped to the rectangle's
  // width when `wrap` (kept to one line ending in "…" when `ellipsis`). Glyph colours come from
  // `color` and the rich-text tags; its alpha fades it.
  void DrawText(const Rect& world, std::string_view markup, Color color, float fontSize,
                float scale, TextAlignment alignment, bool richText, bool wrap, bool bold = false,
                bool ellipsis = false);

 private:
  struct Clip {
    SDL_Rect rect;
    bool empty;
    bool masked;  // set by an object that clips its children (a viewport), not the canvas
  };

  void DrawObject(GameObject* object, const Transform2D& parent, const Rect& parentLocal,
                  const Clip& clip, float alpha);
  // Narrows [first, last) to the children of `group`'s object that can show in `clip`.
  void ChildrenInView(const LayoutGroup& group, const Transform2D& transform, const Rect& local,
                      const Clip& clip, std::size_t& first, std::size_t& last) const;
  void ApplyClip(const Clip& clip);
  // A rectangle of output pixels filled with `color` (clipped; blended only when translucent).
  void FillOutput(const Rect& output, Color color);
  // Fills the canvas with the background colour if that is still to be done (before any drawing).
  void PaintBackground();
  // The blend mode and colour modulation of a picture drawn tinted by `color`.
  static DrawList::Modes ModesFor(bool blend, Color color);
  // `texture` as a nine-slice tile laid over `at` (output pixels); the middle part (a fill of the
  // tile's middle colour) is left out when `middle` is false (a frame around a picture), and the
  // edge strips are cut to `edgeDepth` pixels from the outer edge when it is not negative (what
  // lies deeper is clear or covered).
  void DrawNineSlice(const ShapeCache::Tile& tile, const SDL_Rect& at, Color color, bool middle,
                     int edgeDepth = -1);
  // `source` of `tile` copied 1:1 onto `target`, as pieces of the straight strip along an edge
  // longer than it.
  void CopyPieces(const ShapeCache::Tile& tile, const SDL_Rect& source, const SDL_Rect& target);
  // The edge strip `side` (0 top, 1 right, 2 bottom, 3 left) of `tile`, `source` of it laid over
  // `target`, tinted by `color`: its opaque lines as fills, its translucent ones copied.
  void DrawEdge(const ShapeCache::Tile& tile, int side, const SDL_Rect& source,
                const SDL_Rect& target, Color color);
  // A polygon over `at` (output pixels) with corners of `radius` pixels, showing `source`
  // (texture pixels) of a texture of size textureSize laid over `mapped` (output pixels, holding
  // `at`). With `onlyCorner` (0-3, clockwise from the top left) only the fan of that corner's arc.
  void DrawRoundedTexture(SDL_Texture* texture, DrawList::Modes modes, Vec2 textureSize,
                          const Rect& source, const Rect& at, const Rect& mapped, float radius,
                          Color color, int onlyCorner = -1);
  // A picture laid over `mapped` (output pixels) with the rounded corners of the polygon of
  // DrawRoundedTexture over `at`: rectangles copied (pixel for pixel from a copy of exactly that
  // size, with `modes`), and in each `corner` x `corner` square that
  // polygon, clipped. Drawing the whole picture as a polygon would put texels a pixel off here
  // and there, and costs the software renderer several times a plain copy.
  void DrawRoundedCopy(const TextureCache::Drawable& d, DrawList::Modes modes,
                       const SDL_Rect& mapped, const Rect& at, float radius, int corner,
                       Color color);

  SDL_Renderer* renderer_;
  TextureCache textures_;
  TextCache texts_;
  ShapeCache shapes_;
  Letterbox letterbox_;
  FrameStats stats_;
  Color background_{0, 0, 0, 1};
  SDL_Rect appliedClip_{0, 0, 0, 0};
  // Subtrees lifted above every scene (TopLayer), met during the walk and drawn after it.
  struct Lifted {
    GameObject* object;
    Transform2D parent;
    Rect parentLocal;
    float alpha;
  };
  std::vector<Lifted> lifted_;
  bool drawingLifted_ = false;
  // This frame's list and the one sent last, by turns; `list_` is this frame's during the walk.
  DrawList lists_[2];
  int current_ = 0;
  DrawList* list_ = nullptr;
  std::uint64_t sentChanges_ = 0;  // the caches' change counts when the last list was sent
  bool invalid_ = true;
  DrawList::Modes tileModes_;  // the nine-slice tile being drawn
  SDL_Surface* direct_ = nullptr;
  SDL_Rect backgroundRect_{0, 0, 0, 0};
  bool backgroundPending_ = false;
  std::vector<SDL_Vertex> vertices_;  // kept between frames: polygons allocate nothing
  std::vector<int> indices_;
};

}  // namespace Platform
