#pragma once
// Which file the UI font comes from. The "font" setting names one (the command line's default is
// the path Debian's fonts-noto-cjk installs); when that file is missing or is not a font, the
// font is looked up through fontconfig instead, so an installation on a machine whose fonts live
// elsewhere still draws Japanese text.
//
// The lookup asks fontconfig for fonts covering Japanese ("lang=ja", regular weight first) and
// takes the first outline font whose face 0 is that font: FontLibrary opens face 0 of a file.
#include <string>

namespace Platform {

class FontLookup {
 public:
  // The first Japanese font fontconfig knows, as a file path; empty when it knows none.
  static std::string FindJapanese();
  // Whether the file begins as a TrueType, OpenType or collection file does (a cheap first check).
  static bool LooksLikeAFont(const std::string& path);
  // Why `path` cannot be the UI font (the FontError FontLibrary would throw), or empty when it can.
  static std::string Problem(const std::string& path);
  // The font file to use: the setting's when it is a font file, else the one fontconfig finds
  // (`note` then says why and which). Throws FontError saying what to install or set when there is none.
  static std::string Resolve(const std::string& setting, std::string& note);
};

}  // namespace Platform
