#pragma once
// The text widget (type name "Text" in screen definitions; the C++ name differs because
// Platform::Text is the text utility namespace). The text is kept exactly as given, markup
// included: RichText::Parse turns it into styled runs for drawing, and Strip gives what a reader
// sees. The pointer passes through labels by default, so a label over a button does not swallow
// its taps.
#include <string>
#include <vector>

#include "platform/ui/Alignment.h"
#include "platform/ui/FontStyle.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextRun.h"

namespace Platform {

class Label : public Graphic {
 public:
  Label();
  static void DeclareFields(FieldList<Label>& f);

  const std::string& Text() const { return text; }
  void SetText(std::string t) { text = std::move(t); }
  int FontSize() const { return fontSize; }
  void SetFontSize(int size) { fontSize = size; }
  Platform::Alignment Alignment() const { return alignment; }
  void SetAlignment(Platform::Alignment a) { alignment = a; }
  Platform::FontStyle FontStyle() const { return fontStyle; }
  void SetFontStyle(Platform::FontStyle s) { fontStyle = s; }
  bool Bold() const { return fontStyle == Platform::FontStyle::Bold; }
  bool RichTextEnabled() const { return richText; }
  // One line, cut with "…" where the text is wider than the label (names in headers and rows).
  bool Ellipsis() const { return ellipsis; }
  void SetEllipsis(bool on) { ellipsis = on; }
  void SetRichTextEnabled(bool on) { richText = on; }

  // The text as styled runs in the label's colour and size (one plain run when rich text is off).
  std::vector<TextRun> Runs() const;
  // The text a reader sees: without markup when rich text is on.
  std::string PlainText() const;

 private:
  std::string text;
  int fontSize = 28;
  Platform::Alignment alignment = Platform::Alignment::UpperLeft;
  Platform::FontStyle fontStyle = Platform::FontStyle::Normal;
  bool richText = true;
  bool ellipsis = false;
};

}  // namespace Platform
