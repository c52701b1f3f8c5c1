/*
 * Keeps the committed text, the text being composed and the two labels in step. Input handlers
 * check and filter what arrives, then end in Changed, which refreshes the labels and fires
 * onValueChanged, or in a bare Refresh when the committed text stayed the same. The editing_ flag
 * is raised by focus or input and lowered by EndEdit, so a submit followed by a blur reports
 * onEndEdit once unless more input came between.
 */
#include "platform/ui/InputField.h"

#include "platform/core/GameObject.h"
#include "platform/core/GuardedHook.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Label.h"

namespace Platform {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a code point.
bool IsLead(unsigned char c) {
  return (c & 0xC0) != 0x80;
}

// Byte length of the code point starting at s[i] (well-formed input).
std::size_t CodePointLength(const std::string& s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && !IsLead(static_cast<unsigned char>(s[i + n]))) ++n;
  return n;
}

// Judges one code point against the text before it. Append skips a refused one and carries on, so
// "1-2" typed into an empty integer field becomes "12".
bool Accepts(ContentType type, const std::string& current, const std::string& cp) {
  unsigned char c = static_cast<unsigned char>(cp[0]);
  if (cp.size() == 1 && (c < 0x20 || c == 0x7f)) return false;
  switch (type) {
    case ContentType::Standard:
      // C1 controls and the line and paragraph separators would break a one-line field.
      if (cp == "\xC2\x85" || cp == "\xE2\x80\xA8" || cp == "\xE2\x80\xA9") return false;
      return true;
    case ContentType::IntegerNumber:
      // Testing the first byte is enough: in well-formed UTF-8 an ASCII byte is a whole code
      // point.
      if (c == '-') return current.empty();
      return cp.size() == 1 && c >= '0' && c <= '9';
    case ContentType::DecimalNumber:
      if (c == '-') return current.empty();
      if (c == '.') return current.find('.') == std::string::npos;
      return cp.size() == 1 && c >= '0' && c <= '9';
    case ContentType::Alphanumeric:
      return cp.size() == 1 &&
             ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  }
  return false;
}

std::string Truncate(const std::string& s, int limit) {
  if (limit <= 0) return s;
  std::size_t i = 0;
  // Advances by whole code points so the cut never splits one: limit 2 on "aéb" moves i from 0 to
  // 1 to 3 and keeps "aé".
  for (int n = 0; i < s.size() && n < limit; ++n) i += CodePointLength(s, i);
  return s.substr(0, i);
}

}  // namespace

void InputField::DeclareFields(FieldList<InputField>& f) {
  f.Add("text", &InputField::text)
      .Add("characterLimit", &InputField::characterLimit)
      .Add("contentType", &InputField::contentType)
      .Add("interactable", &InputField::interactable)
      .Add("raycastTarget", &InputField::raycastTarget)
      .Add("textComponent", &InputField::textComponent)
      .Add("placeholder", &InputField::placeholder);
}

int InputField::CountCodePoints(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += IsLead(c) ? 1 : 0;
  return n;
}

Label* InputField::TextComponent() const {
  return textComponent.Get();
}
Label* InputField::Placeholder() const {
  return placeholder.Get();
}

// Definition values reach the members without passing the setters, so the limit and text are
// brought into range here. No change event fires for this.
void InputField::Awake() {
  if (characterLimit < 0) characterLimit = 0;
  if (!::Platform::Text::IsWellFormedUtf8(text)) text.clear();
  text = Truncate(text, characterLimit);
  if (Label* label = textComponent.Get()) label->SetRichTextEnabled(false);
  Refresh();
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit = limit < 0 ? 0 : limit;
  std::string cut = Truncate(text, characterLimit);
  if (cut != text) {
    text = std::move(cut);
    Changed();
  }
}

void InputField::SetText(std::string value) {
  if (!::Platform::Text::IsWellFormedUtf8(value)) value.clear();
  value = Truncate(value, characterLimit);
  // The label is still refreshed, in case its own text was set elsewhere, but nothing is reported.
  if (value == text) {
    Refresh();
    return;
  }
  text = std::move(value);
  Changed();
}

bool InputField::Append(const std::string& utf8) {
  bool changed = false;
  int count = CountCodePoints(text);
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = CodePointLength(utf8, i);
    std::string cp = utf8.substr(i, n);
    i += n;
    if (characterLimit > 0 && count >= characterLimit) break;
    if (!Accepts(contentType, text, cp)) continue;
    text += cp;
    ++count;
    changed = true;
  }
  return changed;
}

void InputField::OnFocus() {
  focused_ = true;
  editing_ = true;
}

void InputField::OnBlur() {
  focused_ = false;
  // An unfinished composition is dropped, not committed. The refresh comes before EndEdit so
  // onEndEdit handlers find the label already showing the committed text alone.
  composition_.clear();
  Refresh();
  EndEdit();
}

void InputField::OnSubmit() {
  EndEdit();
}

void InputField::EndEdit() {
  if (!editing_) return;
  // Cleared before the handlers run, so a handler that causes another EndEdit gets no second
  // report.
  editing_ = false;
  GuardedHook::Run("onEndEdit", *this, [this] { onEndEdit.Invoke(text); });
}

void InputField::OnTextInput(const char* utf8) {
  if (!interactable || !utf8) return;
  std::string typed(utf8);
  if (!::Platform::Text::IsWellFormedUtf8(typed)) return;
  editing_ = true;
  // Typed text ends the composition; keeping it would show the composed characters after the
  // committed ones.
  composition_.clear();
  if (Append(typed)) {
    Changed();
  } else {
    Refresh();
  }
}

void InputField::OnComposition(const char* utf8) {
  if (!interactable || !utf8) return;
  std::string composing(utf8);
  if (!::Platform::Text::IsWellFormedUtf8(composing)) return;
  composition_ = std::move(composing);
  Refresh();
}

void InputField::OnBackspace() {
  // While text is being composed, Backspace leaves the committed text alone.
  if (!interactable || text.empty() || !composition_.empty()) return;
  // Steps back over continuation bytes to the lead byte: for "é" (C3 A9) i goes from 1 to 0 and
  // both bytes are erased.
  std::size_t i = text.size() - 1;
  while (i > 0 && !IsLead(static_cast<unsigned char>(text[i]))) --i;
  text.erase(i);
  editing_ = true;
  Changed();
}

void InputField::OnReplaceText(const char* utf8) {
  if (!interactable || !utf8) return;
  std::string typed(utf8);
  if (!::Platform::Text::IsWellFormedUtf8(typed)) return;
  editing_ = true;
  composition_.clear();
  // Append filters against the current text, so it must start empty for a leading '-' or a new '.'
  // to be accepted. The explicit clear is needed because a moved-from string has no guaranteed
  // content.
  std::string before = std::move(text);
  text.clear();
  Append(typed);
  if (text != before) {
    Changed();
  } else {
    Refresh();
  }
}

void InputField::Changed() {
  // Labels first, so a handler that reads them sees the new text.
  Refresh();
  GuardedHook::Run("onValueChanged", *this, [this] { onValueChanged.Invoke(text); });
}

void InputField::Refresh() {
  if (Label* label = textComponent.Get()) label->SetText(DisplayText());
  if (Label* ph = placeholder.Get()) {
    if (GameObject* o = ph->Owner()) o->SetActive(text.empty() && composition_.empty());
  }
}

}  // namespace Platform
