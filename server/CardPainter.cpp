/*
 * Paints a card's front as a JPEG and its back as a PNG, both returned as bytes in memory. Each
 * paint call lays a gradient and frame in the rarity's colours on a fresh canvas, draws the texts
 * centred over it, then encodes the pixels. The fonts are opened once in the constructor and
 * shared by later calls, so a process-wide mutex is held for the whole of each paint, for
 * construction and for destruction. Without fonts the pictures still come out, only without texts;
 * a canvas or encoder failure throws std::runtime_error.
 */
#include "server/CardPainter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fmt/format.h>
#include <png.h>
#include <turbojpeg.h>

#include <array>
#include <mutex>
#include <stdexcept>
#include <string>

namespace Corvel::Server {

namespace {

// One mutex for every painter in the process, because SDL_ttf's library state is global. It is not
// recursive: the public methods take it once, and DrawText relies on its caller holding it.
std::mutex& TtfMutex() {
  static std::mutex mutex;
  return mutex;
}

struct RarityStyle {
  unsigned frame;  // 0xRRGGBB
  unsigned top;
  unsigned bottom;
};

// Indexed by rarity, which counts from 0, so index 0 is one star. The paint methods mask the
// rarity with 3, which fits exactly these four entries; another entry would need a new mask.
constexpr std::array<RarityStyle, 4> kStyles{{
    {0x8A9BA8, 0x2B3A4A, 0x101820},  // one star: slate
    {0x3FA34D, 0x1F4D2A, 0x0C1F10},  // two stars: green
    {0x4F8FE0, 0x1E3566, 0x0B1330},  // three stars: blue
    {0xE8B923, 0x6B4A08, 0x231603},  // four stars: gold
}};

std::uint32_t MapColour(SDL_Surface* surface, unsigned rgb) {
  return SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Mixes two 0xRRGGBB colours channel by channel, giving a at step 0 and b at step == steps. It
// multiplies before dividing, since step / steps alone would be 0 in integers. The slate top
// 0x2B3A4A at 1 of 5 towards white has red 43 + 212 / 5 = 85, and comes out as 0x55616E.
unsigned Blend(unsigned a, unsigned b, int step, int steps) {
  unsigned out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF);
    int cb = static_cast<int>((b >> shift) & 0xFF);
    out |= static_cast<unsigned>(ca + (cb - ca) * step / steps) << shift;
  }
  return out;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SurfacePtr NewCanvas() {
  // RGBA32 means the bytes lie as R, G, B, A in memory on either endianness, which is the layout
  // both encoders are told to expect.
  SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, CardPainter::kWidth, CardPainter::kHeight, 32,
                                                   SDL_PIXELFORMAT_RGBA32));
  if (!canvas) throw std::runtime_error(fmt::format("cannot create a picture: {}", SDL_GetError()));
  return canvas;
}

void FillBackground(SDL_Surface* canvas, const RarityStyle& style) {
  for (int y = 0; y < CardPainter::kHeight; ++y) {
    SDL_Rect row{0, y, CardPainter::kWidth, 1};
    // One row per step. The last row is step kHeight - 1, so it stops just short of the pure
    // bottom colour.
    SDL_FillRect(canvas, &row,
                 MapColour(canvas, Blend(style.top, style.bottom, y, CardPainter::kHeight)));
  }
  // Frame: an outer band in the rarity colour and a thin dark line inside it.
  const int band = 18;
  SDL_Rect edges[] = {{0, 0, CardPainter::kWidth, band},
                      {0, CardPainter::kHeight - band, CardPainter::kWidth, band},
                      {0, 0, band, CardPainter::kHeight},
                      {CardPainter::kWidth - band, 0, band, CardPainter::kHeight}};
  for (const auto& edge : edges) SDL_FillRect(canvas, &edge, MapColour(canvas, style.frame));
  // Starts where the band ends: with a band of 18 the left line covers columns 18 to 20.
  SDL_Rect inner[] = {{band, band, CardPainter::kWidth - 2 * band, 3},
                      {band, CardPainter::kHeight - band - 3, CardPainter::kWidth - 2 * band, 3},
                      {band, band, 3, CardPainter::kHeight - 2 * band},
                      {CardPainter::kWidth - band - 3, band, 3, CardPainter::kHeight - 2 * band}};
  for (const auto& edge : inner) SDL_FillRect(canvas, &edge, MapColour(canvas, 0x000000));
}

std::string Stars(int rarity) {
  std::string stars;
  // Rarity 0 gives one star and 3 gives four, hence the <=.
  for (int i = 0; i <= rarity; ++i) stars += "★";
  return stars;
}

}  // namespace

CardPainter::CardPainter(const std::filesystem::path& fontPath,
                         std::function<void(std::string_view)> log) {
  std::lock_guard lock(TtfMutex());
  if (TTF_Init() != 0) {
    log(fmt::format("warning: text rendering unavailable ({}); card pictures have no texts",
                    TTF_GetError()));
    return;
  }
  // Set only after TTF_Init succeeded, so that the destructor pairs TTF_Quit with a real start.
  ttfStarted_ = true;
  large_ = TTF_OpenFontIndex(fontPath.c_str(), 120, 0);
  medium_ = TTF_OpenFontIndex(fontPath.c_str(), 52, 0);
  small_ = TTF_OpenFontIndex(fontPath.c_str(), 30, 0);
  if (!large_ || !medium_ || !small_) {
    log(
        fmt::format("warning: cannot open the font {} ({}); card pictures have no texts. Pass "
                    "--font with a TrueType/OpenType font that has Japanese glyphs.",
                    fontPath.string(), TTF_GetError()));
  }
}

CardPainter::~CardPainter() {
  std::lock_guard lock(TtfMutex());
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (auto* font : {large_, medium_, small_}) {
    if (font) TTF_CloseFont(font);
  }
  if (ttfStarted_) TTF_Quit();
}

// Draws one line with its top edge at y. A missing font, an empty text or a failed rendering draws
// nothing, and the picture goes on without it.
void CardPainter::DrawText(SDL_Surface* canvas, _TTF_Font* font, std::string_view text, int centreX,
                           int y, unsigned colour) {
  if (!font || text.empty()) return;
  SDL_Color color{static_cast<Uint8>((colour >> 16) & 0xFF),
                  static_cast<Uint8>((colour >> 8) & 0xFF), static_cast<Uint8>(colour & 0xFF), 255};
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font, std::string(text).c_str(), color));
  if (!rendered) return;
  SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
  // Centred by the rendered width: 200 pixels around centreX 360 start at 260. Text wider than the
  // canvas is not shrunk or wrapped; the blit clips it at the edges.
  SDL_Rect target{centreX - rendered->w / 2, y, rendered->w, rendered->h};
  SDL_BlitSurface(rendered.get(), nullptr, canvas, &target);
}

std::vector<unsigned char> CardPainter::PaintFront(const CardRecord& card) {
  std::lock_guard lock(TtfMutex());
  const auto& style = kStyles[static_cast<std::size_t>(card.rarity & 3)];
  auto canvas = NewCanvas();
  FillBackground(canvas.get(), style);
  // A lighter panel where a photo would go, with the uniform number on it: a fifth of the way
  // to white keeps its white caption above 4.5:1 on every rarity (a quarter gave 4.3 on gold).
  SDL_Rect panel{60, 170, kWidth - 120, 420};
  SDL_FillRect(canvas.get(), &panel, MapColour(canvas.get(), Blend(style.top, 0xFFFFFF, 1, 5)));
  DrawText(canvas.get(), medium_, Stars(card.rarity), kWidth / 2, 60, style.frame);
  DrawText(canvas.get(), small_, "背番号", kWidth / 2, 220, 0xFFFFFF);
  DrawText(canvas.get(), large_, std::to_string(card.uniformNumber), kWidth / 2, 300, 0xFFFFFF);
  DrawText(canvas.get(), medium_, card.displayName, kWidth / 2, 640, 0xFFFFFF);
  DrawText(canvas.get(), small_, card.hiraganaRuby, kWidth / 2, 720, 0xDDDDDD);
  DrawText(canvas.get(), small_, card.position, kWidth / 2, 790, style.frame);

  tjhandle encoder = tjInitCompress();
  if (!encoder) throw std::runtime_error("cannot start the JPEG encoder");
  // A null buffer with size 0 lets TurboJPEG allocate the output itself, so it must be released
  // with tjFree on both the failure and the success path.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  int rc = tjCompress2(encoder, static_cast<unsigned char*>(canvas->pixels), kWidth, canvas->pitch,
                       kHeight, TJPF_RGBA, &jpeg, &size, TJSAMP_420, 85, TJFLAG_FASTDCT);
  // Copied before tjDestroy, because the message belongs to the encoder handle.
  std::string error = rc != 0 ? tjGetErrorStr2(encoder) : "";
  tjDestroy(encoder);
  if (rc != 0) {
    tjFree(jpeg);
    throw std::runtime_error(fmt::format("cannot encode a card picture: {}", error));
  }
  std::vector<unsigned char> bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  return bytes;
}

std::vector<unsigned char> CardPainter::PaintBack(const CardRecord& card) {
  std::lock_guard lock(TtfMutex());
  const auto& style = kStyles[static_cast<std::size_t>(card.rarity & 3)];
  auto canvas = NewCanvas();
  // Top and bottom are swapped, so the back runs from dark to light where the front runs from
  // light to dark.
  FillBackground(canvas.get(), RarityStyle{style.frame, style.bottom, style.top});
  DrawText(canvas.get(), medium_, Stars(card.rarity), kWidth / 2, 50, style.frame);
  DrawText(canvas.get(), large_, std::to_string(card.uniformNumber), kWidth / 2, 120, 0xFFFFFF);
  DrawText(canvas.get(), medium_, card.displayName, kWidth / 2, 300, 0xFFFFFF);
  DrawText(canvas.get(), small_, card.hiraganaRuby, kWidth / 2, 380, 0xDDDDDD);
  int y = 460;
  for (const std::string& line :
       {card.position, fmt::format("{} / {}", card.height, card.weight), card.birthday,
        card.birthplace, card.highSchool, card.university}) {
    DrawText(canvas.get(), small_, line, kWidth / 2, y, 0xFFFFFF);
    // Advances even for an empty field, which leaves a gap and keeps the others in place: the six
    // lines sit at 460, 522, 584, 646, 708 and 770.
    y += 62;
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // libpng counts the stride in components; with 8-bit components that is the byte pitch.
  const auto stride = static_cast<png_int_32>(canvas->pitch);
  // With no buffer given, this pass only reports the number of bytes needed in size; the second
  // call writes into a vector of that length.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, canvas->pixels, stride, nullptr)) {
    throw std::runtime_error(fmt::format("cannot encode a card back: {}", image.message));
  }
  std::vector<unsigned char> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, canvas->pixels, stride, nullptr)) {
    throw std::runtime_error(fmt::format("cannot encode a card back: {}", image.message));
  }
  // size now holds the bytes actually written, so the vector is cut to them.
  bytes.resize(size);
  return bytes;
}

}  // namespace Corvel::Server
