// FontLookup::FindJapanese in the browser: there are no system fonts to look through. The page
// packs its font into corvel.data at the path the "font" setting names by default.
#include "platform/render/FontLookup.h"

namespace Platform {

std::string FontLookup::FindJapanese() {
  return "";
}

}  // namespace Platform
