#pragma once
// A pressable widget. onClick fires when the pointer is released over the same button it was
// pressed on (the engine decides "same"; a drag in between cancels), and only while the button is
// interactable and active and enabled at the moment of release. A non-interactable button still
// takes the press, so a tap on it never falls through to what lies behind.
//
// The target graphic (by default the first Graphic on the button's object) is tinted while the
// button is pressed or not interactable; the tint is separate from the graphic's colour. While not
// interactable, the whole button (its label and everything else below it) is also drawn at
// disabledAlpha; hit testing is unchanged.
#include "platform/core/PointerEvents.h"
#include "platform/core/Signal.h"
#include "platform/ui/Graphic.h"

namespace Platform {

class Button : public Component, public PointerHandler {
 public:
  static void DeclareFields(FieldList<Button>& f);

  bool Interactable() const { return interactable; }
  void SetInteractable(bool on);
  Graphic* TargetGraphic() const { return targetGraphic.Get(); }
  void SetTargetGraphic(Graphic* g);
  float DisabledAlpha() const { return disabledAlpha; }
  void SetDisabledAlpha(float a) { disabledAlpha = a; }

  // Calls bound in the definition ("onClick": [...]) are connected first and run before
  // handlers connected in code.
  Signal<> onClick;

  // Taps in code, as if the user had pressed and released the button: same rules as a real tap.
  void Press();

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;

 private:
  void ApplyTint();

  bool interactable = true;
  bool pressed = false;
  Weak<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float disabledAlpha = 1.0f;
};

}  // namespace Platform
