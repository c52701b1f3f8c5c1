// FontLookup::FindJapanese in the browser: there is no fontconfig, and the page packs the font
// at the default path of the "font" setting, so there is nothing else to find.
#include "platform/render/FontLookup.h"

namespace Platform {

std::string FontLookup::FindJapanese() {
  return "";
}

}  // namespace Platform
