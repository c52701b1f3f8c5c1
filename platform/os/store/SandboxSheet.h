#pragma once
// The sandbox store's purchase sheet: its own window over whatever the app shows, as a phone's
// store lays its payment sheet over the app. Black at 50% dims the screen; a white panel rising
// from the bottom edge names the store, the product and its price, with "購入" and "キャンセル" (a
// tap on the dimmed area cancels too, as on a phone). It opens with a 0.2 s fade and a scale from
// 0.95.
//
// Built from the engine's own widgets as persistent objects, so it is drawn above every screen,
// takes every tap while open, survives screen changes, and the automation reaches its buttons by
// label. It is the store's UI, not a screen of the app: it needs no screen definition.
//
// Hazard: the handlers run inside the input phase and may close the sheet; its objects go at the
// end of that frame (the engine's deferred destruction), so a handler never loses its button.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Ref.h"

namespace Platform {

class Engine;
class GameObject;
class AlphaGroup;

class SandboxSheet {
 public:
  struct Content {
    std::string store;  // as the sheet shows it ("Google Play")
    std::string title;
    std::string price;
  };
  // Builds the sheet at once; it is drawn from this frame on. The handlers run at most once
  // between them (a second tap in the same frame is ignored).
  SandboxSheet(Engine& engine, const Content& content, std::function<void()> onBuy,
               std::function<void()> onCancel);
  // Removes the sheet's objects (at the end of the frame).
  ~SandboxSheet();
  SandboxSheet(const SandboxSheet&) = delete;
  SandboxSheet& operator=(const SandboxSheet&) = delete;

  // Steps the opening animation to the engine's frame clock.
  void Animate();
  GameObject* Root() const { return root_.Get(); }

  // How the sheet writes a store's name ("GooglePlay" -> "Google Play").
  static std::string DisplayName(const std::string& store);
  // The title in two lines of its box: a smaller size for a long title (40 down to 24 px), and
  // one too long even for 24 px cut with "…".
  static int TitleFontSize(const std::string& title);
  static std::string FitTitle(const std::string& title);

 private:
  Engine& engine_;
  Weak<GameObject> root_;
  Weak<GameObject> panel_;
  Weak<AlphaGroup> fade_;
  std::int64_t openedMicros_ = 0;
  std::shared_ptr<bool> answered_ = std::make_shared<bool>(false);
};

}  // namespace Platform
