#pragma once
// Input events of the frame. Backends (the SDL window, the automation driver) queue events at any
// time; the engine's input phase consumes them, hit-tests pointer events and dispatches them.
// Pointer coordinates are canvas coordinates.
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace Platform {

struct InputEvent {
  enum class Kind { PointerDown, PointerUp, PointerMove, Text, Composition, Backspace, Submit };
  Kind kind = Kind::PointerMove;
  Vec2 position;
  std::string text;
};

class Input {
 public:
  void Queue(InputEvent event) { queued_.push_back(std::move(event)); }
  void PointerDown(Vec2 p) { Queue({InputEvent::Kind::PointerDown, p, {}}); }
  void PointerUp(Vec2 p) { Queue({InputEvent::Kind::PointerUp, p, {}}); }
  void PointerMove(Vec2 p) { Queue({InputEvent::Kind::PointerMove, p, {}}); }
  void Text(std::string utf8) { Queue({InputEvent::Kind::Text, {}, std::move(utf8)}); }

  // The primary pointer was pressed during this frame's input phase (a mouse press or the start
  // of a touch anywhere on the screen).
  bool GetPointerDown() const { return pressedThisFrame_; }
  bool IsPointerHeld() const { return held_; }
  Vec2 PointerPosition() const { return position_; }

 private:
  friend class Engine;
  friend class InputRouter;
  std::vector<InputEvent> queued_;
  std::vector<InputEvent> processing_;
  bool pressedThisFrame_ = false;
  bool held_ = false;
  Vec2 position_;
};

}  // namespace Platform
