#include "platform/render/FontLibrary.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/Settings.h"
#include "platform/render/FontError.h"

namespace Platform {
namespace {
const char* kSettingHint = "set --font or CORVEL_FONT";

// FreeType's library (SDL2_ttf keeps one for the process) is not safe for two threads opening or
// closing faces at once.
std::mutex& FaceLock() {
  static std::mutex lock;
  return lock;
}
}

std::string FontLibrary::ConfiguredPath() {
  std::string path = Settings::Get("font");
  return path.empty() ? std::string(DefaultPath) : path;
}

FontLibrary::FontLibrary(Check check) : FontLibrary(ConfiguredPath(), check) {}

FontLibrary::FontLibrary(std::string path, Check check)
    : path_(std::move(path)), boldPath_(path_) {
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
  // Opening once reports a file that is not a font at start-up, not in the first frame.
  if (check == Check::InBackground) {
    try {
      pending_ = std::async(std::launch::async, [this] {
        // SDL keeps its error text per thread, and frees it only when told to.
        struct ThreadEnd {
          ~ThreadEnd() { SDL_TLSCleanup(); }
        } end;
        return Open(path_, 16);
      });
      return;
    } catch (const std::system_error&) {
      // No thread to be had: checked here after all.
    }
  }
  try {
    Get(16, false);
  } catch (...) {
    TTF_Quit();
    throw;
  }
}

FontLibrary::~FontLibrary() {
  if (pending_.valid()) {
    try {
      TTF_Font* font = pending_.get();
      std::lock_guard<std::mutex> lock(FaceLock());
      TTF_CloseFont(font);
    } catch (const FontError&) {
      // Not a font: nothing was opened.
    }
  }
  std::lock_guard<std::mutex> lock(FaceLock());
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

void FontLibrary::Settle() {
  if (!pending_.valid()) return;
  TTF_Font* font = pending_.get();  // throws the check's FontError
  fonts_.emplace(std::make_pair(16, false), font);
}

TTF_Font* FontLibrary::Open(const std::string& path, int pixelSize) {
  const Mapping& mapping = Mapped(path);
  std::lock_guard<std::mutex> lock(FaceLock());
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
  Settle();
  pixelSize = std::clamp(pixelSize, MinSize, MaxSize);
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = Open(bold ? boldPath_ : path_, pixelSize);
  if (bold && boldPath_ == path_) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_.emplace(key, font);
  return font;
}

}  // namespace Platform
