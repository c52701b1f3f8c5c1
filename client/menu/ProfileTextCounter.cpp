#include "client/menu/ProfileTextCounter.h"

#include <fmt/format.h>

#include "platform/text/TextElements.h"
#include "platform/ui/Label.h"

namespace Corvel::Presentation::UI {

void ProfileTextCounter::Refresh(const std::string& text, int limit, std::vector<int>& indexes,
                                 Platform::Label* counter, const Platform::Color& normal,
                                 const Platform::Color& over) {
  indexes = Platform::Text::TextElementStarts(text);
  if (!counter) return;
  const int length = static_cast<int>(indexes.size());
  std::string shown = fmt::format("{}/{}", length, limit);
  // Set only on a change: the counter is refreshed every frame the window is shown.
  if (counter->Text() != shown) counter->SetText(std::move(shown));
  counter->SetColor(length > limit ? over : normal);
}

}  // namespace Corvel::Presentation::UI
