// The window's event translation, on SDL's dummy video driver (no display needed): SDL events in,
// engine input and app notifications out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/core/PointerEvents.h"
#include "platform/media/ImageFile.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/ui/Image.h"

namespace {

using namespace RenderTest;

// Takes the keyboard when pressed and the app notifications, and writes down what it heard.
class Listener : public Platform::Component,
                 public Platform::RaycastTarget,
                 public Platform::TextInputHandler {
 public:
  // One list for all callbacks keeps their order. The tests compare it whole, so a repeated,
  // missing or unexpected notification fails them.
  std::vector<std::string> heard;
  bool IsRaycastTarget() const override { return true; }
  void OnTextInput(const char* utf8) override { heard.push_back(std::string("text:") + utf8); }
  void OnComposition(const char* utf8) override { heard.push_back(std::string("compose:") + utf8); }
  void OnBackspace() override { heard.push_back("backspace"); }
  void OnSubmit() override { heard.push_back("submit"); }
  void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { heard.push_back(focused ? "focus" : "blur"); }
  void OnApplicationQuit() override { heard.push_back("quit"); }
};

// Each test gets a fresh engine, a listener and a window. Events go in through Send, and results
// are read from engine.Input() or from the listener's list.
class SdlWindowTest : public DrawingTest {
 protected:
  // Runs once before the first fixture is built, since SDL reads this variable when its video part
  // starts. The last argument replaces a value already set in the environment.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  SdlWindowTest() {
    // The listener covers the whole canvas, so a press anywhere on it lands on the listener.
    auto* o = Make("Everything", 0, 0, 750, 1334);
    listener = o->AddComponent<Listener>();
    Platform::WindowOptions options;
    options.width = 600;
    options.height = 534;  // wider than the canvas: bars left and right
    window = std::make_unique<Platform::SdlWindow>(options);
  }
  ~SdlWindowTest() override { window.reset(); }

  // Hands the event straight to the window without SDL's queue, so events arrive exactly in the
  // order in which a test sends them.
  void Send(SDL_Event e) { window->HandleEvent(e, engine); }
  // The default which stands for a real mouse. SDL_TOUCH_MOUSEID instead marks a mouse event that
  // SDL made from a touch.
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    Send(e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Send(e);
  }
  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Send(e);
  }

  Listener* listener = nullptr;
  std::unique_ptr<Platform::SdlWindow> window;
};

TEST_F(SdlWindowTest, WithoutAcceleratedRendererItFallsBackToSoftwareByName) {
  EXPECT_EQ(window->RendererName(), "software");
  EXPECT_TRUE(window->IsSoftware());
}

TEST_F(SdlWindowTest, MousePositionsArriveInCanvasCoordinatesThroughTheLetterbox) {
  // 600x534 window: scale 534/1334, canvas 300.2 wide, centred with bars of 149.9 on each side.
  Mouse(SDL_MOUSEBUTTONDOWN, 300, 267);
  // The tests run a frame between sending pointer events and reading the pointer state.
  engine.Frame();
  EXPECT_TRUE(engine.Input().GetPointerDown());
  // Window to canvas: (300 - 149.9) / 0.4003 = 375 and 267 / 0.4003 = 667. One window pixel is
  // about 2.5 canvas units, hence the wide tolerance.
  EXPECT_NEAR(engine.Input().PointerPosition().x, 375.0f, 2.0f);
  EXPECT_NEAR(engine.Input().PointerPosition().y, 667.0f, 2.0f);
  Mouse(SDL_MOUSEBUTTONUP, 150, 0);
  engine.Frame();
  EXPECT_NEAR(engine.Input().PointerPosition().x, 0.0f, 1.5f);  // the canvas's left edge
  EXPECT_NEAR(engine.Input().PointerPosition().y, 0.0f, 1.5f);
  EXPECT_FALSE(engine.Input().IsPointerHeld());
}

TEST_F(SdlWindowTest, TouchDrivesThePointerOnceAndOnlyTheFirstFinger) {
  SDL_Event down{};
  down.type = SDL_FINGERDOWN;
  down.tfinger.fingerId = 7;
  // SDL gives finger positions as fractions of the window. Here 0.5 * 600 = 300 becomes canvas x
  // 375, and 0.25 * 534 = 133.5 becomes canvas y 333.5.
  down.tfinger.x = 0.5f;
  down.tfinger.y = 0.25f;
  Send(down);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // SDL's copy of the touch: ignored
  SDL_Event second = down;
  second.tfinger.fingerId = 8;
  // At 0.9 the second finger would pull the pointer far to the right, so x staying at 375 shows
  // that it was ignored.
  second.tfinger.x = 0.9f;
  Send(second);
  engine.Frame();
  EXPECT_NEAR(engine.Input().PointerPosition().x, 375.0f, 2.0f);
  EXPECT_NEAR(engine.Input().PointerPosition().y, 1334.0f / 4, 2.0f);
  // The copy keeps finger id 7, the one that drives the pointer. Finger 8 is never lifted, and the
  // pointer must still be released.
  SDL_Event up = down;
  up.type = SDL_FINGERUP;
  Send(up);
  engine.Frame();
  EXPECT_FALSE(engine.Input().IsPointerHeld());
}

TEST_F(SdlWindowTest, TextGoesToTheFocusedHandlerAndTheImeKeepsItsKeys) {
  // The click gives the listener the keyboard; the text events that follow go to whoever holds it.
  Mouse(SDL_MOUSEBUTTONDOWN, 300, 267);
  Mouse(SDL_MOUSEBUTTONUP, 300, 267);
  engine.Frame();
  SDL_Event edit{};
  edit.type = SDL_TEXTEDITING;
  // The event holds a fixed array. SDL_strlcpy stays within its size and ends the text with a
  // zero.
  SDL_strlcpy(edit.edit.text, "か", sizeof edit.edit.text);
  Send(edit);
  Key(SDLK_BACKSPACE);  // belongs to the input method while it composes
  Key(SDLK_RETURN);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "家", sizeof text.text.text);
  // Committed text ends the composition, so the next backspace goes to the handler again.
  Send(text);
  Key(SDLK_BACKSPACE);
  Key(SDLK_KP_ENTER);
  engine.Frame();
  // The backspace and return sent during the composition leave no entry here; the later backspace
  // and keypad Enter do.
  EXPECT_EQ(listener->heard,
            (std::vector<std::string>{"compose:か", "text:家", "backspace", "submit"}));
}

TEST_F(SdlWindowTest, MinimiseFocusAndCloseBecomeAppNotifications) {
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // once is enough
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  WindowEvent(SDL_WINDOWEVENT_RESTORED);  // not paused: nothing to resume
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Send(quit);
  EXPECT_TRUE(engine.IsQuitting());
  // Seven events give five entries, because the second minimise and the second restore change
  // nothing.
  EXPECT_EQ(listener->heard,
            (std::vector<std::string>{"pause", "resume", "blur", "focus", "quit"}));
}

TEST_F(SdlWindowTest, TheWindowDrawsAndReadsBackTheSameScene) {
  auto* box = Make("Box", 0, 0, 750, 1334)->AddComponent<Platform::Image>();
  box->SetColor({0, 0, 1, 1});
  engine.Frame();
  window->Render(engine);
  // A box of plain colour has no picture, so nothing needs uploading.
  EXPECT_EQ(window->Drawer().LastFrame().textureUploads, 0);
  // The process id in the name keeps test runs at the same time from overwriting each other's
  // file.
  auto path = std::filesystem::temp_directory_path() /
              ("corvel-window-" + std::to_string(::getpid()) + ".png");
  window->WritePng(engine, path.string());
  auto texture = Platform::ImageFile::LoadTexture(path.string());
  // The offsets below assume rows of 600 pixels, so a wrong width must stop the test before they
  // are used.
  ASSERT_EQ(texture->Width(), 600);
  auto px = texture->Pixels();
  const std::uint8_t* centre = &px[(267 * 600 + 300) * 4];
  EXPECT_TRUE(Near({centre[0], centre[1], centre[2], centre[3]}, {0, 0, 255}));
  // x = 20 lies inside the left bar, which is about 150 pixels wide, so it must stay black.
  const std::uint8_t* bar = &px[(267 * 600 + 20) * 4];
  EXPECT_TRUE(Near({bar[0], bar[1], bar[2], bar[3]}, {0, 0, 0}));
  std::filesystem::remove(path);
}

}  // namespace
