#pragma once
// The rich-text tags of the text widgets, turned into styled spans for layout:
// <color=red>..</color> (named colours, #rrggbb, #rrggbbaa), <b>..</b>, <i>..</i> (kept upright:
// the UI font has no italic face) and <size=N>..</size>. Tags nest. Anything that is not a
// well-formed known tag, and a closing tag that does not close the innermost open one, stays in
// the text as written, so a stray "<" in a user's name is shown rather than swallowed.
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/render/TextLayout.h"

namespace Platform {

class RichTextMarkup {
 public:
  static std::vector<TextLayout::Span> Parse(std::string_view markup, Color baseColor);
  // The text without its tags.
  static std::string Strip(std::string_view markup);
};

}  // namespace Platform
