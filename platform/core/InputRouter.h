#pragma once
// The input phase: consumes the frame's queued events, hit-tests pointer events against the live
// scenes and dispatches them to pointer and text handlers. It keeps the press, drag and focus
// across frames as weak handles, so a handler destroyed mid-gesture is simply dropped.
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/Input.h"
#include "platform/core/Ref.h"

namespace Platform {

class GameObject;
class SceneSet;

class InputRouter {
 public:
  void Process(Input& input, const SceneSet& scenes);

 private:
  static GameObject* HitTest(const SceneSet& scenes, Vec2 p);

  Weak<Component> pressedHandlerRef_;
  Weak<Component> dragHandlerRef_;
  bool dragging_ = false;
  Vec2 pressPos_;
  Vec2 lastPos_;
  Weak<Component> focused_;
};

}  // namespace Platform
