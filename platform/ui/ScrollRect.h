#pragma once
// A scroll view: the pointer drags `content` inside `viewport` (by default this object) along the
// enabled axes, clamped so the content never leaves a gap at an edge. The normalized position is
// 0..1 per axis: x 0 shows the content's left edge, 1 its right edge; y 0 shows the top edge, 1
// the bottom edge (y grows downwards on this canvas). Content no larger than the viewport along an
// axis sits at its start edge and reads 0.
//
// onValueChanged fires with the new normalized position whenever it changes: during a drag, on
// SetNormalizedPosition, and in the late phase when the content's size changed under it. It does
// not fire for the position the view starts at. Inertia (off by default) keeps the content moving
// after a drag on the frame clock, so headless runs stay deterministic. With snapToChildren, once
// the content has all but stopped it eases until the child nearest the viewport's centre sits
// there (the edges' clamping wins where a first or last child cannot be centred).
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/Signal.h"

namespace Platform {

class GameObject;
class UiSystems;

class ScrollRect : public Component, public PointerHandler {
 public:
  static void DeclareFields(FieldList<ScrollRect>& f);

  GameObject* Content() const { return content.Get(); }
  void SetContent(GameObject* c) { content = Weak<GameObject>(c); }
  // The viewport object (this object when none is set).
  GameObject* Viewport() const;
  bool Horizontal() const { return horizontal; }
  bool Vertical() const { return vertical; }

  Vec2 NormalizedPosition() const;
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  // Moves the content (enabled axes only; values clamped to 0..1) and reports a change.
  void SetNormalizedPosition(Vec2 position);
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  Vec2 Velocity() const { return velocity; }

  Signal<Vec2> onValueChanged;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

  bool WantsDrag() const override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

  // The late phase: inertia, clamping after layout, change reports.
  void LateStep(double deltaSeconds);

 private:
  // Moves the content by a canvas-space offset along the enabled axes.
  void MoveContent(Vec2 worldDelta);
  void Clamp();
  void ReportIfChanged();
  // Eases the content so that the child nearest the viewport's centre comes to rest there.
  void Snap(double dt);

  Weak<GameObject> content;
  Weak<GameObject> viewport;
  bool horizontal = true;
  bool vertical = true;
  bool inertia = false;
  float decelerationRate = 0.135f;  // fraction of the speed left after one second
  bool snapToChildren = false;      // come to rest with the nearest child centred

  bool dragging_ = false;
  Vec2 dragStartContent_;
  Vec2 lastDragPos_;
  Vec2 velocity;
  bool reported_ = false;
  Vec2 lastReported_;
  std::weak_ptr<UiSystems> systems_;
};

}  // namespace Platform
