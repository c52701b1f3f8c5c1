#pragma once
// The app's window: an SDL2 window with an accelerated renderer (falling back to SDL's software
// renderer, found by name, with a log line saying which one draws), the reference canvas
// letterboxed into it, and the translation of SDL events into the engine:
// - mouse and the first finger of a touch are the primary pointer, in canvas coordinates
//   (SDL's synthetic mouse events from touches are ignored so one tap is not seen twice);
// - text input and IME composition go to the focused input field; while a composition is open,
//   Backspace and Enter belong to the input method and are not sent;
// - minimise and restore pause and resume the app, focus changes are sent, closing the window
//   sends the quit notification;
// - a render device reset makes every texture upload again.
// One window per process; everything happens on the frame thread.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/sdl/WindowOptions.h"

namespace Platform {

class SdlWindow : public FrameRenderer {
 public:
  // Throws std::runtime_error with SDL's reason when no window or renderer can be made, and
  // FontError when the font setting names no usable font.
  explicit SdlWindow(const WindowOptions& options = {});
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Handles every pending SDL event.
  void PumpEvents(Engine& engine);
  void HandleEvent(const SDL_Event& event, Engine& engine);
  // Draws the frame and presents it; also points the IME at the focused input field.
  void Render(Engine& engine) override;
  // Draws the current state again and writes it as a PNG (what the window shows).
  void WritePng(Engine& engine, const std::string& path);

  // A point in window coordinates (SDL's mouse coordinates) in canvas units.
  Vec2 WindowToCanvas(float x, float y) const;
  const std::string& RendererName() const { return rendererName_; }
  bool IsSoftware() const { return software_; }
  bool IsMinimized() const { return minimized_; }
  SceneDrawer& Drawer() { return *drawer_; }
  SDL_Window* Handle() const { return window_; }

 private:
  void UpdateTextInput(Engine& engine);

  FontLibrary fonts_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SceneDrawer> drawer_;
  std::string rendererName_;
  bool software_ = false;
  bool minimized_ = false;
  bool composing_ = false;
  bool textInputOn_ = false;
  SDL_Rect textInputRect_{0, 0, 0, 0};
  SDL_FingerID primaryFinger_ = 0;
  bool fingerDown_ = false;
};

}  // namespace Platform
