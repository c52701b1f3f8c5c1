/*
 * Scrolls by rewriting the content's anchoredPosition, whether the push comes from a drag, from
 * SetNormalizedPosition or from the per-frame LateStep. Offsets are worked out from world
 * rectangles in canvas units, and dividing by the parent's scale turns them into anchored units.
 * Clamp then pulls the content back to the viewport's edges, and ReportIfChanged compares the
 * resulting position with the last one reported before it fires the signal. While dragging_ is
 * set, LateStep leaves the content to the pointer and only reports.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/GuardedHook.h"
#include "platform/ui/UiSystems.h"

namespace Platform {
namespace {

// How many canvas units one unit of the content's anchored position moves it.
Vec2 ParentScale(const GameObject* content) {
  // Callers divide by this scale, so a zero axis becomes 1. With a parent scale of 2, a pointer
  // move of 10 canvas units changes anchoredPosition by 5.
  Vec2 s = content->Parent() ? content->Parent()->LocalToWorld().scale : Vec2{1, 1};
  if (s.x == 0) s.x = 1;
  if (s.y == 0) s.y = 1;
  return s;
}

// Content 300 wide starting at -50 in a viewport 100 wide at 0 has a range of 200 and reads 50 /
// 200 = 0.25. Content that fits returns early, which also avoids dividing by zero.
float Normalized(float viewStart, float viewSize, float contentStart, float contentSize) {
  float range = contentSize - viewSize;
  if (range <= 0) return 0;
  return std::clamp((viewStart - contentStart) / range, 0.0f, 1.0f);
}

}  // namespace

void ScrollRect::DeclareFields(FieldList<ScrollRect>& f) {
  f.Add("content", &ScrollRect::content)
      .Add("viewport", &ScrollRect::viewport)
      .Add("horizontal", &ScrollRect::horizontal)
      .Add("vertical", &ScrollRect::vertical)
      .Add("inertia", &ScrollRect::inertia)
      .Add("decelerationRate", &ScrollRect::decelerationRate)
      .Add("snapToChildren", &ScrollRect::snapToChildren)
      .Add("onValueChanged", &ScrollRect::onValueChanged)
      .Method("SetNormalizedPosition", &ScrollRect::SetNormalizedPosition);
}

GameObject* ScrollRect::Viewport() const {
  GameObject* v = viewport.Get();
  return v ? v : Owner();
}

void ScrollRect::OnEnable() {
  // The next report only records a new baseline, so enabling the view again fires no event.
  reported_ = false;
  if (auto systems = UiSystems::Current()) {
    systems->AddScroll(this);
    // Remembered weakly so that OnDisable leaves the set it joined, even if another engine is
    // current by then. After the reset there, a second call through OnDestroy finds nothing to
    // leave.
    systems_ = systems;
  }
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {0, 0};
  if (auto systems = systems_.lock()) systems->RemoveScroll(this);
  systems_.reset();
}

bool ScrollRect::WantsDrag() const {
  return IsActiveAndEnabled() && content.Get() != nullptr;
}

Vec2 ScrollRect::NormalizedPosition() const {
  GameObject* c = content.Get();
  if (!c) return {0, 0};
  Rect vr = Viewport()->WorldRect();
  Rect cr = c->WorldRect();
  return {Normalized(vr.x, vr.w, cr.x, cr.w), Normalized(vr.y, vr.h, cr.y, cr.h)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  GameObject* c = content.Get();
  if (!c) return;
  Rect vr = Viewport()->WorldRect();
  Rect cr = c->WorldRect();
  Vec2 delta{0, 0};
  if (horizontal) {
    float x = std::clamp(p.x, 0.0f, 1.0f);
    float range = std::max(0.0f, cr.w - vr.w);
    // Wanted start minus present start: with the view at 0, a range of 200 and x = 0.25 the
    // content must start at -50. A zero range lines up the two start edges.
    delta.x = (vr.x - x * range) - cr.x;
  }
  if (vertical) {
    float y = std::clamp(p.y, 0.0f, 1.0f);
    float range = std::max(0.0f, cr.h - vr.h);
    delta.y = (vr.y - y * range) - cr.y;
  }
  MoveContent(delta);
  ReportIfChanged();
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
  SetNormalizedPosition({x, NormalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
  SetNormalizedPosition({NormalizedPosition().x, y});
}

void ScrollRect::MoveContent(Vec2 worldDelta) {
  GameObject* c = content.Get();
  if (!c) return;
  Vec2 s = ParentScale(c);
  RectTransform& r = c->MutableRect();
  if (horizontal) r.anchoredPosition.x += worldDelta.x / s.x;
  if (vertical) r.anchoredPosition.y += worldDelta.y / s.y;
}

void ScrollRect::Clamp() {
  GameObject* c = content.Get();
  if (!c) return;
  Rect vr = Viewport()->WorldRect();
  Rect cr = c->WorldRect();
  Vec2 delta{0, 0};
  // Returns the correction for one axis. Content of 300 starting at -250 ends at 50 in a viewport
  // from 0 to 100, so it moves by +50. The size test comes first because content that fits cannot
  // cover both edges.
  auto axis = [](float viewStart, float viewSize, float contentStart, float contentSize) {
    if (contentSize <= viewSize) return viewStart - contentStart;
    if (contentStart > viewStart) return viewStart - contentStart;
    float contentEnd = contentStart + contentSize;
    float viewEnd = viewStart + viewSize;
    if (contentEnd < viewEnd) return viewEnd - contentEnd;
    return 0.0f;
  };
  if (horizontal) delta.x = axis(vr.x, vr.w, cr.x, cr.w);
  if (vertical) delta.y = axis(vr.y, vr.h, cr.y, cr.h);
  if (delta.x != 0 || delta.y != 0) {
    MoveContent(delta);
    // Only the axis that met an edge loses its speed; a fling along the other one goes on.
    if (delta.x != 0) velocity.x = 0;
    if (delta.y != 0) velocity.y = 0;
  }
}

void ScrollRect::ReportIfChanged() {
  Vec2 now = NormalizedPosition();
  if (!reported_) {
    reported_ = true;
    lastReported_ = now;
    return;
  }
  if (now == lastReported_) return;
  // Stored before the handlers run, so a handler that sets the same position again ends at the
  // comparison above instead of firing once more.
  lastReported_ = now;
  GuardedHook::Run("onValueChanged", *this, [&] { onValueChanged.Invoke(now); });
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  GameObject* c = content.Get();
  if (!c) return;
  // Takes the baseline before the content moves, so the first drag step is reported even if no
  // LateStep has run yet.
  if (!reported_) ReportIfChanged();
  dragging_ = true;
  velocity = {0, 0};
  dragStartContent_ = c->Rect().anchoredPosition;
  // The content follows the pointer from where the press began, so the drag threshold is not lost.
  lastDragPos_ = e.pressPosition;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  GameObject* c = content.Get();
  if (!c || !dragging_) return;
  Vec2 s = ParentScale(c);
  // Measured from the press rather than added up per event, so movement past an edge is not
  // accumulated: the content stays there until the pointer comes back to where it met the edge.
  Vec2 total = e.position - e.pressPosition;
  RectTransform& r = c->MutableRect();
  if (horizontal) r.anchoredPosition.x = dragStartContent_.x + total.x / s.x;
  if (vertical) r.anchoredPosition.y = dragStartContent_.y + total.y / s.y;
  Clamp();
  if (Engine* engine = Engine::Current()) {
    double dt = engine->DeltaTime();
    // With no frame time the earlier velocity stands, and nothing is divided by zero.
    if (dt > 0) {
      Vec2 step = e.position - lastDragPos_;
      velocity = {float(step.x / dt), float(step.y / dt)};
    }
  }
  lastDragPos_ = e.position;
  ReportIfChanged();
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
  dragging_ = false;
  if (!inertia) velocity = {0, 0};
}

void ScrollRect::LateStep(double dt) {
  if (!content.Get()) return;
  if (inertia && !dragging_ && (velocity.x != 0 || velocity.y != 0) && dt > 0) {
    MoveContent({float(velocity.x * dt), float(velocity.y * dt)});
    // Raising the rate to dt makes the slowdown independent of frame length: two steps of 0.5 s
    // leave the same fraction as one of 1 s.
    float keep = float(std::pow(double(decelerationRate), dt));
    velocity = velocity * keep;
    // Exponential decay never quite reaches zero, so speeds below 1 unit per second are cut off.
    if (std::fabs(velocity.x) < 1) velocity.x = 0;
    if (std::fabs(velocity.y) < 1) velocity.y = 0;
  }
  if (snapToChildren && !dragging_ && dt > 0) Snap(dt);
  // Runs after inertia and snapping so that the edges have the last word.
  if (!dragging_) Clamp();
  ReportIfChanged();
}

void ScrollRect::Snap(double dt) {
  // Only once the content has all but stopped: a fling runs on as inertia first.
  constexpr float kSettleSpeed = 300.0f;  // units per second
  constexpr float kEaseRate = 14.0f;      // of the remaining distance, per second
  if (std::fabs(velocity.x) > kSettleSpeed || std::fabs(velocity.y) > kSettleSpeed) return;
  GameObject* c = content.Get();
  GameObject* view = Viewport();
  if (!c || !view) return;
  const Vec2 centre = view->WorldRect().Center();
  bool found = false;
  Vec2 best{0, 0};
  for (std::size_t i = 0; i < c->ChildCount(); ++i) {
    GameObject* child = c->Child(i);
    if (!child->ActiveSelf() || child->IsDestroying()) continue;
    Vec2 d = centre - child->WorldRect().Center();
    // A disabled axis cannot be moved, so its distance must not influence which child counts as
    // nearest.
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    // Squared distances are enough for comparing; on a tie the earlier child wins.
    if (!found || d.x * d.x + d.y * d.y < best.x * best.x + best.y * best.y) best = d;
    found = true;
  }
  if (!found) return;
  velocity = {0, 0};
  // At 60 frames per second this covers about 0.23 of the distance per step. The cap at 1 keeps a
  // frame longer than 1/14 s from overshooting the child.
  float k = std::min(1.0f, float(dt) * kEaseRate);
  Vec2 step = best * k;
  // The last fraction of a unit in one go, so the content comes to rest exactly.
  if (std::fabs(best.x) < 0.5f && std::fabs(best.y) < 0.5f) step = best;
  if (step.x != 0 || step.y != 0) MoveContent(step);
}

}  // namespace Platform
