// FontLookup::FindJapanese through fontconfig (the browser build, which has no fontconfig and
// packs its font at the default path, replaces this file).
#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/render/FontLookup.h"

namespace Platform {
namespace {

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// The language set stays owned by the pattern, so it is not freed; a font listing no languages
// counts as not covering Japanese.
bool CoversJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

}  // namespace

std::string FontLookup::FindJapanese() {
  // A configuration of our own, dropped afterwards, leaves fontconfig's global state untouched.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return "";
  std::unique_ptr<FcPattern, PatternDeleter> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:style=Regular")));
  if (!pattern) return "";
  // FcFontSort expects both substitutions to have been applied to the pattern first.
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // Sorting ranks fonts by closeness without dropping those that lack Japanese, hence the language
  // check in the loop.
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!fonts) return "";
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    FcBool outline = FcFalse;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    // Face 2 of a collection has index 2 and is skipped: its file opened at face 0 would give
    // another font.
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index != 0) continue;
    // Only an explicit false rules a font out; one without the property is kept.
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
    if (!CoversJapanese(font)) continue;
    // The path belongs to the pattern; the returned string copies it before the set is destroyed.
    return reinterpret_cast<const char*>(file);
  }
  return "";
}

}  // namespace Platform
