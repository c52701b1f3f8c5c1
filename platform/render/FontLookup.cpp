#include "platform/render/FontLookup.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/render/FontError.h"
#include "platform/render/FontLibrary.h"

namespace Platform {

bool FontLookup::LooksLikeAFont(const std::string& path) {
  // The tags a TrueType, OpenType or collection file starts with.
  static constexpr std::array<std::array<unsigned char, 4>, 5> kTags = {{{0x00, 0x01, 0x00, 0x00},
                                                                         {'O', 'T', 'T', 'O'},
                                                                         {'t', 'r', 'u', 'e'},
                                                                         {'t', 't', 'c', 'f'},
                                                                         {'t', 'y', 'p', '1'}}};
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
