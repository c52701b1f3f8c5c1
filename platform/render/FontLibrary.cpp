/*
 * Opens fonts on demand and keeps them in a map keyed by clamped size and weight. The constructor
 * settles both file paths and starts SDL2_ttf before the first Get, and the destructor undoes this
 * in reverse. Failures surface as FontError.
 */
#include "platform/render/FontLibrary.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Settings.h"
#include "platform/render/FontError.h"

namespace Platform {
namespace {
const char* kSettingHint = "set --font or CORVEL_FONT";
}

std::string FontLibrary::ConfiguredPath() {
  std::string path = Settings::Get("font");
  return path.empty() ? std::string(DefaultPath) : path;
}

FontLibrary::FontLibrary() : FontLibrary(ConfiguredPath()) {}

FontLibrary::FontLibrary(std::string path) : path_(std::move(path)), boldPath_(path_) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) {
    throw FontError("font file " + path_ + " not found: " + kSettingHint);
  }
  if (auto at = path_.rfind("-Regular."); at != std::string::npos) {
    // 9 is the length of "-Regular.", so the file extension is carried over after "-Bold.".
    std::string sibling = path_.substr(0, at) + "-Bold." + path_.substr(at + 9);
    if (std::filesystem::is_regular_file(sibling, ec)) boldPath_ = sibling;
  }
  if (TTF_Init() != 0) {
    throw FontError(std::string("the font library did not start: ") + TTF_GetError());
  }
  // Opening once here reports a file that is not a font at start-up, not in the first frame.
  try {
    Get(16, false);
  } catch (...) {
    // The destructor does not run when the constructor throws, so SDL2_ttf has to be shut down
    // here.
    TTF_Quit();
    throw;
  }
}

FontLibrary::~FontLibrary() {
  // Fonts must be closed while SDL2_ttf is still running.
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  TTF_Quit();
}

TTF_Font* FontLibrary::Open(const std::string& path, int pixelSize) {
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, 0);
  if (!font) {
    throw FontError("font file " + path + " cannot be opened (" + TTF_GetError() +
                    "): " + kSettingHint + " to a TrueType or OpenType font");
  }
  return font;
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
  // Clamped before the key is built, so 600 and 512 share one entry.
  pixelSize = std::clamp(pixelSize, MinSize, MaxSize);
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = Open(bold ? boldPath_ : path_, pixelSize);
  if (bold && boldPath_ == path_) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_.emplace(key, font);
  return font;
}

}  // namespace Platform
