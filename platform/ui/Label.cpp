/*
 * Turns the stored text into styled runs or reader text, going through RichText only while
 * richText is on.
 */
#include "platform/ui/Label.h"

#include "platform/ui/RichText.h"

namespace Platform {

Label::Label() : Graphic(false) {
  color = {0.196f, 0.196f, 0.196f, 1.0f};
}

void Label::DeclareFields(FieldList<Label>& f) {
  DeclareGraphicFields(f);
  f.Add("text", &Label::text)
      .Add("fontSize", &Label::fontSize)
      .Add("alignment", &Label::alignment)
      .Add("fontStyle", &Label::fontStyle)
      .Add("richText", &Label::richText)
      .Add("ellipsis", &Label::ellipsis)
      .Method("SetText", &Label::SetText);
}

std::vector<TextRun> Label::Runs() const {
  if (!richText) {
    // Empty plain text gives no runs rather than one empty run; any other plain text stays whole,
    // with its markup characters shown literally.
    if (text.empty()) return {};
    return {TextRun{text, color, Bold(), false, fontSize}};
  }
  return RichText::Parse(text, color, fontSize, Bold());
}

std::string Label::PlainText() const {
  return richText ? RichText::Strip(text) : text;
}

}  // namespace Platform
