#include "platform/render/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/render/FontError.h"
#include "platform/render/FontLibrary.h"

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
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!fonts) return "";
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    FcBool outline = FcFalse;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index != 0) continue;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
    if (!CoversJapanese(font)) continue;
    return reinterpret_cast<const char*>(file);
  }
  return "";
}

bool FontLookup::LooksLikeAFont(const std::string& path) {
  // The tags a TrueType, OpenType or collection file starts with.
  static constexpr std::array<std::array<unsigned char, 4>, 5> kTags = {{
      {0x00, 0x01, 0x00, 0x00}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'},
      {'t', 't', 'c', 'f'}, {'t', 'y', 'p', '1'}}};
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 4> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  return std::find(kTags.begin(), kTags.end(), head) != kTags.end();
}

std::string FontLookup::Problem(const std::string& path) {
  try {
    FontLibrary fonts(path);
  } catch (const FontError& e) {
    return e.what();
  }
  return "";
}

std::string FontLookup::Resolve(const std::string& setting, std::string& note) {
  note.clear();
  // A file that starts as a font is taken as it is, without opening it twice at every start; one
  // damaged past its first bytes fails where it is opened, with the same message.
  std::error_code error;
  if (!setting.empty() && std::filesystem::is_regular_file(setting, error) &&
      LooksLikeAFont(setting)) {
    return setting;
  }
  std::string problem = setting.empty() ? "no font is set" : Problem(setting);
  if (problem.empty()) return setting;
  std::string found = FindJapanese();
  if (!found.empty() && Problem(found).empty()) {
    note = problem + "; using " + found + ", found through fontconfig";
    return found;
  }
  throw FontError(problem +
                  "; fontconfig knows no Japanese font either: install one (Debian: "
                  "fonts-noto-cjk) or set --font or CORVEL_FONT to a Japanese TrueType or "
                  "OpenType font");
}

}  // namespace Platform
