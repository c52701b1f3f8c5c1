#pragma once
// Interfaces through which the engine's input phase reaches widgets without knowing them.
// A component that is a RaycastTarget can be hit by the pointer; the hit goes to the nearest
// PointerHandler on the hit object or its ancestors. A component that is a ChildClipper hides
// (and makes unhittable) the parts of its descendants outside its own rectangle.
#include "platform/core/Geometry.h"

namespace Platform {

struct PointerEvent {
  Vec2 position;       // canvas coordinates
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the last event
};

class RaycastTarget {
 public:
  virtual ~RaycastTarget() = default;
  virtual bool IsRaycastTarget() const = 0;
  // The area that takes hits, given the drawn rectangle on the canvas: the rectangle itself
  // unless the target keeps a larger touch area around it.
  virtual Rect HitRect(const Rect& drawn) const { return drawn; }
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // Released over the same handler it was pressed on, without a drag in between.
  virtual void OnPointerClick(const PointerEvent&) {}
  // Whether this handler takes drags (a scroll view). A drag goes to the nearest such handler.
  virtual bool WantsDrag() const { return false; }
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

// Receives keyboard text while focused (an input field). The engine focuses the nearest
// TextInputHandler under a click and unfocuses on a click elsewhere.
class TextInputHandler {
 public:
  virtual ~TextInputHandler() = default;
  virtual void OnFocus() {}
  virtual void OnBlur() {}
  virtual void OnTextInput(const char* utf8) = 0;
  // The text being composed by an input method, shown but not yet committed.
  virtual void OnComposition(const char* /*utf8*/) {}
  virtual void OnBackspace() = 0;
  virtual void OnSubmit() {}
  // Replaces the whole text as if the user had selected all and typed `utf8` (the automation
  // driver's "type" operation).
  virtual void OnReplaceText(const char* /*utf8*/) {}
};

class ChildClipper {
 public:
  virtual ~ChildClipper() = default;
  virtual bool ClipsChildren() const = 0;
};

// A component that lifts its object's subtree above every scene, for drawing and hits alike.
class LayerLifter {
 public:
  virtual ~LayerLifter() = default;
  virtual bool LiftsSubtree() const = 0;
};

}  // namespace Platform
