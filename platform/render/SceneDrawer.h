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
// nothing is ever drawn outside the canvas (the letterbox bars stay clear).
#include <SDL.h>

#include <memory>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/render/FrameStats.h"
#include "platform/render/Letterbox.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextureCache.h"

namespace Platform {

class FontLibrary;

class SceneDrawer {
 public:
  // `keepReleasedPixels`: see TextureCache (true for renderers that can lose their device).
  SceneDrawer(SDL_Renderer* renderer, FontLibrary& fonts, bool keepReleasedPixels);

  // Clears the output and draws the engine's current state into it (does not present).
  void Draw(Engine& engine);
  // The renderer lost its textures (SDL_RENDER_DEVICE_RESET or SDL_RENDER_TARGETS_RESET).
  void OnDeviceReset();

  const Letterbox& CurrentLetterbox() const { return letterbox_; }
  const FrameStats& LastFrame() const { return stats_; }
  TextureCache& Textures() { return textures_; }
  TextCache& Texts() { return texts_; }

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
  void DrawImage(const std::shared_ptr<Texture>& texture, const Rect* sourceRect, const Rect& world,
                 Color color, const Fill& fill);
  // Text inside `world`, at `fontSize` canvas units times `scale`, wrapped to the rectangle's
  // width when `wrap`. Glyph colours come from `color` and the rich-text tags; its alpha fades it.
  void DrawText(const Rect& world, std::string_view markup, Color color, float fontSize,
                float scale, TextAlignment alignment, bool richText, bool wrap);

 private:
  struct Clip {
    SDL_Rect rect;
    bool empty;
  };

  void DrawObject(GameObject* object, const Transform2D& parent, const Rect& parentLocal,
                  const Clip& clip, float alpha);
  void ApplyClip(const Clip& clip);
  void DrawTexture(SDL_Texture* texture, const SDL_Rect& source, const Rect& world, Color color);

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  TextureCache textures_;
  TextCache texts_;
  Letterbox letterbox_;
  FrameStats stats_;
  Color background_{0, 0, 0, 1};
  SDL_Rect appliedClip_{0, 0, 0, 0};
};

}  // namespace Platform
