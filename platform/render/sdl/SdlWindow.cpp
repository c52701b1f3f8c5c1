/*
 * Opens the SDL window, chooses a renderer, passes SDL's events to the engine and shows the
 * engine's frames. Pointer positions go from window coordinates through output pixels to canvas
 * units, and the focused field's rectangle makes the opposite trip for the IME. Events leave flags
 * behind (minimised, composing, which finger leads) that decide how later events and frames are
 * treated. Each frame drawn also switches SDL's text input on or off to follow the focused field.
 */
#include "platform/render/sdl/SdlWindow.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/core/Log.h"
#include "platform/media/PngCodec.h"
#include "platform/render/FocusedField.h"

namespace Platform {
namespace {

// Finds the driver by name, as its place in SDL's list is not fixed; -1 means this SDL has none.
int SoftwareDriverIndex() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == "software") return i;
  }
  return -1;
}

}  // namespace

SdlWindow::SdlWindow(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError() +
                             " (is a display available? run with --headless otherwise)");
  }
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    // Copied before the clean-up, because later SDL calls may overwrite the error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open the window: " + why);
  }
  if (!options.software) {
    // Tried in order of preference: accelerated with vsync, accelerated without it, then software.
    // An index of -1 lets SDL take the first driver that supports the flags.
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
      Log::Warning(std::string("render: no accelerated renderer (") + SDL_GetError() +
                   "); falling back to the software renderer");
    }
  }
  if (!renderer_) {
    int index = SoftwareDriverIndex();
    if (index >= 0) renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot create a renderer for the window: " + why);
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer_, &info);
  rendererName_ = info.name;
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || rendererName_ == "software";
  Log::Info("render: drawing with the '" + rendererName_ + "' renderer" +
            ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " (vsync)" : ""));
  drawer_ = std::make_unique<SceneDrawer>(renderer_, fonts_, !software_);
  // SDL may turn text input on together with the video system. Off here, it agrees with
  // textInputOn_, which starts as false.
  SDL_StopTextInput();
}

SdlWindow::~SdlWindow() {
  if (textInputOn_) SDL_StopTextInput();
  // The drawer was built on the renderer, so it has to go while the renderer still exists.
  drawer_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 SdlWindow::WindowToCanvas(float x, float y) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // On a high-DPI display the output has more pixels than the window has units: a window 1000 wide
  // with an output 2000 wide gives sx = 2, so x = 300 becomes 600 before the letterbox is undone.
  // A zero size falls back to 1 instead of dividing by zero.
  float sx = ww > 0 ? float(ow) / float(ww) : 1.0f;
  float sy = wh > 0 ? float(oh) / float(wh) : 1.0f;
  return Letterbox::Fit(ow, oh).ToCanvas(Vec2{x * sx, y * sy});
}

void SdlWindow::PumpEvents(Engine& engine) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, engine);
}

void SdlWindow::HandleEvent(const SDL_Event& event, Engine& engine) {
  Input& input = engine.Input();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        input.PointerDown(WindowToCanvas(float(event.button.x), float(event.button.y)));
      } else {
        input.PointerUp(WindowToCanvas(float(event.button.x), float(event.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      input.PointerMove(WindowToCanvas(float(event.motion.x), float(event.motion.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The first finger down claims the pointer until it lifts. Another finger's down fails this
      // test because fingerDown_ is set, then leaves through the id check below.
      if (event.type == SDL_FINGERDOWN && !fingerDown_) {
        fingerDown_ = true;
        primaryFinger_ = event.tfinger.fingerId;
      } else if (!fingerDown_ || event.tfinger.fingerId != primaryFinger_) {
        break;  // only the first finger drives the pointer
      }
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      // SDL gives touch positions as fractions of the window: 0.25 in a window 800 wide is x =
      // 200, which then takes the same path as a mouse position.
      Vec2 p = WindowToCanvas(event.tfinger.x * float(ww), event.tfinger.y * float(wh));
      if (event.type == SDL_FINGERDOWN)
        input.PointerDown(p);
      else if (event.type == SDL_FINGERMOTION)
        input.PointerMove(p);
      else {
        input.PointerUp(p);
        // Frees the pointer for the next finger that lands. Fingers still resting on the screen do
        // not inherit it, since only a down event can claim it.
        fingerDown_ = false;
      }
      break;
    }
    case SDL_TEXTINPUT:
      // Committed text closes the composition, so Backspace and Enter count as the app's again.
      composing_ = false;
      input.Text(event.text.text);
      break;
    case SDL_TEXTEDITING:
      // An empty text means the composition has ended or was cancelled. It is queued all the same,
      // so the composition shown earlier can be replaced by nothing.
      composing_ = event.edit.text[0] != '\0';
      input.Queue({InputEvent::Kind::Composition, {}, event.edit.text});
      break;
    case SDL_KEYDOWN:
      if (composing_) break;
      if (event.key.keysym.sym == SDLK_BACKSPACE) {
        // Key repeats arrive as key-down events too, so holding the key queues one Backspace per
        // repeat.
        input.Queue({InputEvent::Kind::Backspace, {}, {}});
      } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
        input.Queue({InputEvent::Kind::Submit, {}, {}});
      }
      break;
    case SDL_WINDOWEVENT:
      // Shown again, resized, exposed: what the window shows may no longer be what was drawn.
      drawer_->Invalidate();
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!minimized_) {
            minimized_ = true;
            engine.SendPause(true);
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          // Several of these events can follow one return to the screen. The flag lets only the
          // first one resume the app, so pauses and resumes stay paired.
          if (minimized_) {
            minimized_ = false;
            engine.SendPause(false);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          engine.SendFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          engine.SendFocus(false);
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      Log::Warning("render: the render device was reset; uploading every picture again");
      drawer_->OnDeviceReset();
      break;
    case SDL_QUIT:
      // A further close request while the engine is already quitting must not send the
      // notification twice.
      if (!engine.IsQuitting()) engine.SendQuit();
      break;
    default:
      break;
  }
}

// Brings SDL's text input in line with the focused field; called on every frame that is not
// skipped, so it acts only on changes.
void SdlWindow::UpdateTextInput(Engine& engine) {
  Rect field;
  bool focused = FocusedField::Find(engine, field);
  if (!focused) {
    if (textInputOn_) {
      SDL_StopTextInput();
      textInputOn_ = false;
      // With the field gone, no closing event may come for an open composition; a flag left set
      // would keep swallowing Backspace and Enter.
      composing_ = false;
    }
    return;
  }
  // The IME places its candidate window by this rectangle, in window coordinates.
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  Rect out = drawer_->CurrentLetterbox().ToOutput(field);
  // The inverse of the scale in WindowToCanvas: an output 2000 wide over a window 1000 wide gives
  // 0.5, so an edge at output pixel 600 is reported as 300.
  float sx = ow > 0 ? float(ww) / float(ow) : 1.0f;
  float sy = oh > 0 ? float(wh) / float(oh) : 1.0f;
  SDL_Rect rect{int(std::lround(out.x * sx)), int(std::lround(out.y * sy)),
                int(std::lround(out.w * sx)), int(std::lround(out.h * sy))};
  if (!textInputOn_) {
    SDL_StartTextInput();
    textInputOn_ = true;
  }
  // SDL is told only when the rounded rectangle differs from the last one sent, not on each frame.
  if (rect.x != textInputRect_.x || rect.y != textInputRect_.y || rect.w != textInputRect_.w ||
      rect.h != textInputRect_.h) {
    textInputRect_ = rect;
    SDL_SetTextInputRect(&textInputRect_);
  }
}

void SdlWindow::Render(Engine& engine) {
  if (minimized_) return;
  // SDL's software renderer draws into the window's surface, which a resize replaces: asked for
  // each frame, as the renderer does.
  if (software_) drawer_->DrawDirectlyInto(SDL_GetWindowSurface(window_));
  // A frame that drew what is already shown presents nothing (a still screen costs no drawing).
  if (drawer_->Draw(engine)) SDL_RenderPresent(renderer_);
  // Runs after the drawing because it reads the drawer's current letterbox, and also when nothing
  // was presented, since focus may have moved.
  UpdateTextInput(engine);
}

void SdlWindow::WritePng(Engine& engine, const std::string& path) {
  // After a present the back buffer's pixels are undefined: drawn again whatever the frame holds.
  drawer_->Invalidate();
  if (software_) drawer_->DrawDirectlyInto(SDL_GetWindowSurface(window_));
  // Not presented afterwards: the pixels are read back from this drawing while they are still
  // defined.
  drawer_->Draw(engine);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Four bytes per pixel with no padding, matching the pitch of w * 4 passed below; a 100 x 50
  // output needs 20000 bytes.
  std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
    throw std::runtime_error(std::string("cannot read the window's pixels: ") + SDL_GetError());
  }
  PngCodec::WriteFile(path, pixels, w, h);
}

}  // namespace Platform
