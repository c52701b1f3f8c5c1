#pragma once
// The rich-text markup of labels: <color=red>..</color>, <color=#rrggbb> or #rrggbbaa,
// <b>..</b>, <i>..</i>, <size=N>..</size>. Tags nest; a closing tag ends the innermost open tag of
// its kind. Anything that is not a well-formed known tag (an unknown name, a bad colour, a closing
// tag with nothing open) stays in the text as written, so a message that happens to contain "<"
// is shown whole instead of vanishing. Tags left open run to the end of the text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/TextRun.h"

namespace Platform {

class RichText {
 public:
  // Runs in order; adjacent text of one style is merged; empty runs are dropped. `baseBold`
  // makes every run bold (a bold label).
  static std::vector<TextRun> Parse(std::string_view markup, Color baseColor, int baseSize,
                                    bool baseBold = false);
  // The text without its markup (what Parse's runs spell when joined).
  static std::string Strip(std::string_view markup);
  // "red", "#ff0000", "#ff000080": the colour, or nothing for a name that is not known.
  static std::optional<Color> ParseColor(std::string_view value);
};

}  // namespace Platform
