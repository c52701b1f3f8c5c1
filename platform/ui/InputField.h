#pragma once
// A one-line text input. It takes keyboard text while focused (the engine focuses it when a press
// lands on it): typed text is appended, Backspace deletes the last code point, and the text an
// input method is still composing is kept apart from the committed text (shown after it, never
// counted, never reported). The text is plain: the label that shows it has rich text turned off,
// so typed "<b>" is shown as typed.
//
// characterLimit (0 = none) counts Unicode code points: typed text beyond the limit is cut off
// there, a longer text set in code is truncated. Code points, not the "text elements" the profile
// counters show: "e" + a combining accent is 2 here, 1 there, so a limit on the widget meant as a
// safety net should be set above the counter's limit. Typed text that is not well-formed UTF-8 is
// dropped whole, and control characters (line breaks) are never taken.
//
// onValueChanged fires after every change of the committed text, with the new text (typing,
// Backspace, SetText, the automation "type" operation); onEndEdit when editing ends (submit, or
// focus moving elsewhere).
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/PointerEvents.h"
#include "platform/core/Signal.h"
#include "platform/ui/ContentType.h"

namespace Platform {

class Label;

class InputField : public Component, public TextInputHandler, public RaycastTarget {
 public:
  static void DeclareFields(FieldList<InputField>& f);

  const std::string& Text() const { return text; }
  // Replaces the text (truncated to the limit; not filtered by the content type) and reports a
  // change.
  void SetText(std::string value);
  const std::string& CompositionText() const { return composition_; }
  // What the field shows: the committed text followed by the text being composed.
  std::string DisplayText() const { return text + composition_; }
  int CharacterLimit() const { return characterLimit; }
  void SetCharacterLimit(int limit);
  Platform::ContentType ContentType() const { return contentType; }
  bool Interactable() const { return interactable; }
  void SetInteractable(bool on) { interactable = on; }
  bool IsFocused() const { return focused_; }
  Label* TextComponent() const;
  Label* Placeholder() const;

  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;

  // Number of code points in well-formed UTF-8.
  static int CountCodePoints(const std::string& utf8);

  void Awake() override;

  bool IsRaycastTarget() const override { return raycastTarget; }
  void OnFocus() override;
  void OnBlur() override;
  void OnTextInput(const char* utf8) override;
  void OnComposition(const char* utf8) override;
  void OnBackspace() override;
  void OnSubmit() override;
  void OnReplaceText(const char* utf8) override;

 private:
  // Appends what `utf8` contributes under the content type and the limit; true if text changed.
  bool Append(const std::string& utf8);
  void Changed();
  void Refresh();
  void EndEdit();

  std::string text;
  int characterLimit = 0;
  Platform::ContentType contentType = Platform::ContentType::Standard;
  bool interactable = true;
  bool raycastTarget = true;
  Weak<Label> textComponent;
  Weak<Label> placeholder;

  std::string composition_;
  bool focused_ = false;
  bool editing_ = false;
};

}  // namespace Platform
