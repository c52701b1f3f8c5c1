#include "platform/render/FontLibrary.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    TTF_Quit();
    throw;
  }
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  TTF_Quit();
  for (auto& [path, mapping] : mappings_) {
    if (mapping.data) munmap(mapping.data, mapping.size);
  }
}

const FontLibrary::Mapping& FontLibrary::Mapped(const std::string& path) {
  auto [it, added] = mappings_.try_emplace(path);
  if (!added) return it->second;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return it->second;
  struct stat info {};
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    void* data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data != MAP_FAILED) it->second = {data, static_cast<std::size_t>(info.st_size)};
  }
  ::close(fd);
  return it->second;
}

TTF_Font* FontLibrary::Open(const std::string& path, int pixelSize) {
  const Mapping& mapping = Mapped(path);
  // Without a mapping (an unusual file system), the file is read as it is.
  TTF_Font* font =
      mapping.data ? TTF_OpenFontIndexRW(SDL_RWFromConstMem(mapping.data, int(mapping.size)), 1,
                                         pixelSize, 0)
                   : TTF_OpenFontIndex(path.c_str(), pixelSize, 0);
  if (!font) {
    throw FontError("font file " + path + " cannot be opened (" + TTF_GetError() +
                    "): " + kSettingHint + " to a TrueType or OpenType font");
  }
  return font;
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, MinSize, MaxSize);
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = Open(bold ? boldPath_ : path_, pixelSize);
  if (bold && boldPath_ == path_) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_.emplace(key, font);
  return font;
}

}  // namespace Platform
