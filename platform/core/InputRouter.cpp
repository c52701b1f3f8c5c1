/*
 * Turns queued input events into calls on pointer and text handlers. A press hit-tests the scenes
 * and fixes three targets: the nearest pointer handler, the nearest one that wants drags, and the
 * text field to focus. Later moves and the release go to those targets wherever the pointer is by
 * then, while text events go to the focused field. Events are handled strictly in queue order,
 * since each one reads the press, drag and focus state left by those before it.
 */
#include "platform/core/InputRouter.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/SceneSet.h"

namespace Platform {
namespace {

constexpr float kDragThreshold = 10.0f;

// Depth first in draw order: a later hit is on top of an earlier one. A clipping object hides
// the parts of its descendants outside its own rectangle, for hits as for drawing. A lifted
// subtree is set aside into `lifted` (when given) and visited after every scene.
void HitVisit(GameObject* o, Vec2 p, GameObject*& hit, std::vector<GameObject*>* lifted) {
  // Testing the object's own flag is enough, because the walk never descends past an inactive
  // ancestor.
  if (!o->ActiveSelf() || o->IsDestroying()) return;
  bool clips = false;
  for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
    Component* c = o->ComponentAt(i);
    if (!c->Enabled() || c->IsDestroying()) continue;
    // This loop runs to its end before any hit is recorded, so a lifted object cannot register in
    // the first pass. With no list given, the second pass visits it in place instead of setting it
    // aside again.
    if (auto* l = dynamic_cast<LayerLifter*>(c); lifted && l && l->LiftsSubtree()) {
      lifted->push_back(o);
      return;
    }
  }
  for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
    Component* c = o->ComponentAt(i);
    if (!c->Enabled() || c->IsDestroying()) continue;
    if (auto* rt = dynamic_cast<RaycastTarget*>(c); rt && rt->IsRaycastTarget()) {
      if (rt->HitRect(o->WorldRect()).Contains(p)) hit = o;
    }
    if (auto* cl = dynamic_cast<ChildClipper*>(c); cl && cl->ClipsChildren()) clips = true;
  }
  // Comes after the object's own hit test, so clipping affects its descendants only.
  if (clips && !o->WorldRect().Contains(p)) return;
  for (std::size_t i = 0; i < o->ChildCount(); ++i) HitVisit(o->Child(i), p, hit, lifted);
}

}  // namespace

GameObject* InputRouter::HitTest(const SceneSet& scenes, Vec2 p) {
  GameObject* hit = nullptr;
  std::vector<GameObject*> lifted;
  scenes.ForEachLive([&](const Scene& s) {
    for (auto& r : s.Roots()) HitVisit(r.get(), p, hit, &lifted);
  });
  // Visited last, so a hit in a lifted subtree replaces any hit from the scenes; among lifted
  // subtrees the later one wins.
  for (GameObject* o : lifted) HitVisit(o, p, hit, nullptr);
  return hit;
}

namespace {
template <class I>
Component* NearestHandler(GameObject* from, bool (*accept)(I*)) {
  for (GameObject* o = from; o; o = o->Parent()) {
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
      Component* c = o->ComponentAt(i);
      if (!c->Enabled() || c->IsDestroying()) continue;
      if (I* h = dynamic_cast<I*>(c); h && accept(h)) return c;
    }
  }
  return nullptr;
}
bool AnyPointer(PointerHandler*) {
  return true;
}
bool Dragger(PointerHandler* h) {
  return h->WantsDrag();
}
bool AnyText(TextInputHandler*) {
  return true;
}
}  // namespace

void InputRouter::Process(Input& input, const SceneSet& scenes) {
  // Cleared before the early return below, so the flag also drops in a frame without events.
  input.pressedThisFrame_ = false;
  // A field whose window closed (or that was disabled) loses the focus, so typing never goes to
  // something the user cannot see.
  if (Component* f = focused_.Get(); f && (f->IsDestroying() || !f->IsActiveAndEnabled())) {
    // The focus is dropped before the call, so the field no longer holds it while OnBlur runs.
    focused_.Reset();
    dynamic_cast<TextInputHandler*>(f)->OnBlur();
  }
  if (input.queued_.empty()) return;
  // Handlers may queue new events while the loop runs; after the swap those land in the other
  // vector, do not disturb the iteration and wait for the next call.
  input.processing_.swap(input.queued_);
  for (const InputEvent& ev : input.processing_) {
    PointerEvent pe{ev.position, pressPos_, ev.position - lastPos_};
    switch (ev.kind) {
      case InputEvent::Kind::PointerDown: {
        input.pressedThisFrame_ = true;
        input.held_ = true;
        input.position_ = ev.position;
        pressPos_ = lastPos_ = ev.position;
        // Replaces the event built above, whose press position and movement still refer to the
        // previous gesture.
        pe = {ev.position, ev.position, {0, 0}};
        dragging_ = false;
        GameObject* hit = HitTest(scenes, ev.position);
        pressedHandlerRef_ = hit ? Weak<Component>(NearestHandler<PointerHandler>(hit, AnyPointer))
                                 : Weak<Component>();
        // May differ from the pressed handler: a button inside a scrolling area can take the press
        // while the area takes the drag.
        dragHandlerRef_ =
            hit ? Weak<Component>(NearestHandler<PointerHandler>(hit, Dragger)) : Weak<Component>();
        Component* text = hit ? NearestHandler<TextInputHandler>(hit, AnyText) : nullptr;
        // Pressing the focused field again changes nothing; pressing anywhere without a text
        // handler just blurs the old one.
        if (focused_.Get() != text) {
          if (auto* old = focused_.Get()) dynamic_cast<TextInputHandler*>(old)->OnBlur();
          focused_ = Weak<Component>(text);
          if (text) dynamic_cast<TextInputHandler*>(text)->OnFocus();
        }
        if (auto* h = pressedHandlerRef_.Get()) dynamic_cast<PointerHandler*>(h)->OnPointerDown(pe);
        break;
      }
      case InputEvent::Kind::PointerMove: {
        input.position_ = ev.position;
        if (input.held_) {
          Vec2 d = ev.position - pressPos_;
          // Compares squared lengths: a move of (6, 8) gives 100 and is not yet a drag, (7, 8)
          // gives 113 and is. Without a drag handler dragging_ stays false, so a long move can
          // still end in a click.
          if (!dragging_ && (d.x * d.x + d.y * d.y) > kDragThreshold * kDragThreshold) {
            if (auto* h = dragHandlerRef_.Get()) {
              dragging_ = true;
              dynamic_cast<PointerHandler*>(h)->OnBeginDrag(pe);
            }
          }
          // Also runs for the move that began the drag, so OnBeginDrag is followed at once by
          // OnDrag with the same event.
          if (dragging_) {
            if (auto* h = dragHandlerRef_.Get()) dynamic_cast<PointerHandler*>(h)->OnDrag(pe);
          }
        }
        lastPos_ = ev.position;
        break;
      }
      case InputEvent::Kind::PointerUp: {
        input.position_ = ev.position;
        input.held_ = false;
        if (dragging_) {
          if (auto* h = dragHandlerRef_.Get()) dynamic_cast<PointerHandler*>(h)->OnEndDrag(pe);
        }
        Component* pressed = pressedHandlerRef_.Get();
        if (pressed) dynamic_cast<PointerHandler*>(pressed)->OnPointerUp(pe);
        if (!dragging_ && pressed) {
          // A click needs the release over the same handler, not the same object: pressing a
          // button's label and releasing on its icon still counts.
          GameObject* hit = HitTest(scenes, ev.position);
          Component* under = hit ? NearestHandler<PointerHandler>(hit, AnyPointer) : nullptr;
          if (under == pressed) dynamic_cast<PointerHandler*>(pressed)->OnPointerClick(pe);
        }
        dragging_ = false;
        pressedHandlerRef_.Reset();
        dragHandlerRef_.Reset();
        lastPos_ = ev.position;
        break;
      }
      case InputEvent::Kind::Text:
        if (auto* f = focused_.Get())
          dynamic_cast<TextInputHandler*>(f)->OnTextInput(ev.text.c_str());
        break;
      case InputEvent::Kind::Composition:
        if (auto* f = focused_.Get())
          dynamic_cast<TextInputHandler*>(f)->OnComposition(ev.text.c_str());
        break;
      case InputEvent::Kind::Backspace:
        if (auto* f = focused_.Get()) dynamic_cast<TextInputHandler*>(f)->OnBackspace();
        break;
      case InputEvent::Kind::Submit:
        if (auto* f = focused_.Get()) dynamic_cast<TextInputHandler*>(f)->OnSubmit();
        break;
    }
  }
  // Must be empty before the next swap, or these events would return to the queue and run again.
  input.processing_.clear();
}

}  // namespace Platform
