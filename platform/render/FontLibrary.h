#pragma once
// The UI font at the pixel sizes the frame needs, opened through SDL2_ttf from the "font" setting
// (face 0 of a collection: Noto Sans CJK JP by default; the app settles the setting at start with
// FontLookup, which falls back to fontconfig). One TTF_Font per size and weight is kept
// for the library's lifetime: SDL2_ttf caches glyphs per font, and resizing one font flushes that
// cache, which would re-rasterise every glyph each time two sizes alternate.
//
// Bold uses the font family's own bold file when it sits beside the regular one under the same
// name ("NotoSansCJK-Regular.ttc" and "NotoSansCJK-Bold.ttc", same coverage): synthetic
// emboldening smears dense kanji at title sizes. Otherwise bold is SDL2_ttf's synthetic
// emboldening of the regular face, so every code point with a regular glyph has a bold one too.
//
// Each file is mapped into memory once and every size is opened from the mapping: FreeType then
// reads the (19 MB) collection's tables by copying from pages, where reading the file itself
// costs several hundred small seeks and reads for every size opened, at start-up among them.
#include <SDL_ttf.h>

#include <cstddef>
#include <future>
#include <map>
#include <string>
#include <utility>

namespace Platform {

class FontLibrary {
 public:
  static constexpr const char* DefaultPath =
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  static constexpr int MinSize = 4;
  static constexpr int MaxSize = 512;

  // When the file is opened to check that it is a font: in the constructor, or on a worker thread
  // while the caller goes on (about a millisecond for the CJK collection), settled by Settle or
  // the first Get. Only one library may check in the background while other libraries open fonts
  // (opening and closing are serialised between libraries, FreeType asks for that).
  enum class Check { Now, InBackground };

  // The path the "font" setting names, or the default. Throws FontError, naming the file and the
  // setting, when it is missing or (Check::Now) is not a font SDL2_ttf can open.
  explicit FontLibrary(Check check = Check::Now);
  explicit FontLibrary(std::string path, Check check = Check::Now);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  static std::string ConfiguredPath();
  const std::string& Path() const { return path_; }
  // The file bold text is drawn from: the bold sibling, or the regular file (synthetic bold).
  const std::string& BoldPath() const { return boldPath_; }

  // The font at `pixelSize` (clamped to MinSize..MaxSize). Throws FontError if it cannot be opened.
  TTF_Font* Get(int pixelSize, bool bold);
  // Waits for a check in the background; throws its FontError when the file is not a font.
  void Settle();

 private:
  struct Mapping {
    void* data = nullptr;
    std::size_t size = 0;
  };
  TTF_Font* Open(const std::string& path, int pixelSize);
  // The file mapped read-only, mapped on first use; an empty mapping when it cannot be.
  const Mapping& Mapped(const std::string& path);

  std::string path_;
  std::string boldPath_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::string, Mapping> mappings_;
  std::future<TTF_Font*> pending_;  // the check in the background; touches mappings_ till settled
};

}  // namespace Platform
