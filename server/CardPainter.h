#pragma once
// Draws the card pictures of the seed catalogue without a display: SDL2 software surfaces for the
// shapes, SDL2_ttf for the texts, TurboJPEG for the 654x910 fronts and libpng for the backs. Each
// picture shows the rarity (star count and frame colour), the uniform number and the name.
//
// SDL2_ttf is not thread-safe: painters serialise on one process-wide lock. If the font cannot be
// opened the pictures are drawn without texts (a warning goes to the log) rather than failing the
// first start.
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "server/CardRecord.h"

struct _TTF_Font;
struct SDL_Surface;

namespace Corvel::Server {

class CardPainter {
 public:
  static constexpr int kWidth = 654;
  static constexpr int kHeight = 910;

  CardPainter(const std::filesystem::path& fontPath, std::function<void(std::string_view)> log);
  ~CardPainter();
  CardPainter(const CardPainter&) = delete;
  CardPainter& operator=(const CardPainter&) = delete;

  std::vector<unsigned char> PaintFront(const CardRecord& card);  // JPEG bytes
  std::vector<unsigned char> PaintBack(const CardRecord& card);   // PNG bytes

 private:
  void DrawText(SDL_Surface* canvas, _TTF_Font* font, std::string_view text, int centreX, int y,
                unsigned colour);

  _TTF_Font* large_ = nullptr;
  _TTF_Font* medium_ = nullptr;
  _TTF_Font* small_ = nullptr;
  bool ttfStarted_ = false;
};

}  // namespace Corvel::Server
