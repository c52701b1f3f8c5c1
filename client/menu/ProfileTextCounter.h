#pragma once
// The live counter of a profile edit window: the text's length in text elements (a character
// with the combining marks after it; the rule the server counts by, platform/text/TextElements.h)
// shown as "<length>/<limit>" in a label that turns to the warning colour over the limit.
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace Platform {
class Label;
}

namespace Corvel::Presentation::UI {

class ProfileTextCounter {
 public:
  // Recomputes `indexes` (start offsets of the elements, UTF-16 units) for `text` and, when
  // `counter` is given, writes the counter into it in `normal` or, over `limit`, `over`.
  static void Refresh(const std::string& text, int limit, std::vector<int>& indexes,
                      Platform::Label* counter, const Platform::Color& normal,
                      const Platform::Color& over);
};

}  // namespace Corvel::Presentation::UI
