/*
 * Tracks whether the button is pressed and interactable, and shows that as a tint on its target
 * graphic. Each handler that changes this state calls ApplyTint afterwards; clicks, real or from
 * code, go through the checks in Press.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/core/GuardedHook.h"

namespace Platform {

void Button::DeclareFields(FieldList<Button>& f) {
  f.Add("interactable", &Button::interactable)
      .Add("targetGraphic", &Button::targetGraphic)
      .Add("normalColor", &Button::normalColor)
      .Add("pressedColor", &Button::pressedColor)
      .Add("disabledColor", &Button::disabledColor)
      .Add("disabledAlpha", &Button::disabledAlpha)
      .Add("onClick", &Button::onClick)
      .Method("SetInteractable", &Button::SetInteractable);
}

void Button::Awake() {
  if (targetGraphic.IsEmpty()) targetGraphic = Weak<Graphic>(Owner()->GetComponent<Graphic>());
  ApplyTint();
}

void Button::SetInteractable(bool on) {
  interactable = on;
  // Otherwise a button switched off while held would look pressed when switched on again.
  if (!on) pressed = false;
  ApplyTint();
}

void Button::SetTargetGraphic(Graphic* g) {
  // The tint stays on a graphic until replaced, so the old one goes back to white, which leaves
  // its colour unchanged when multiplied.
  if (Graphic* old = targetGraphic.Get()) old->SetTint({1, 1, 1, 1});
  targetGraphic = Weak<Graphic>(g);
  ApplyTint();
}

void Button::OnDisable() {
  pressed = false;
  ApplyTint();
}

void Button::OnPointerDown(const PointerEvent&) {
  pressed = interactable;
  ApplyTint();
}

void Button::OnPointerUp(const PointerEvent&) {
  pressed = false;
  ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) {
  Press();
}

void Button::Press() {
  if (!interactable || !IsActiveAndEnabled() || IsDestroying()) return;
  GuardedHook::Run("onClick", *this, [this] { onClick.Invoke(); });
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  // Not interactable wins over pressed.
  g->SetTint(!interactable ? disabledColor : pressed ? pressedColor : normalColor);
}

}  // namespace Platform
