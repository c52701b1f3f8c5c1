// A card picture drawn smaller than its pixels must look like the picture shrunk properly: its
// thin strokes (the frame line, the kana of the reading, the small texts) averaged into the pixels
// they fall in, not single source pixels picked. The picture is a real one, painted by the
// reference server as JPEG bytes and decoded like the client's, drawn at the sizes the screens
// show it; each drawing is compared with an area filter of the whole picture at the same size
// (PSNR over the RGB channels). Measured: pixels picked from the nearest halving copy, or from the
// picture itself, score 22-29 dB on these pictures; the filtered drawing 34-46 dB.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/media/Texture.h"
#include "platform/render/AreaScale.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/RawImage.h"
#include "server/CardPainter.h"
#include "server/ServerOptions.h"

namespace {

using namespace RenderTest;
using Platform::HeadlessRenderer;

constexpr double kMinimumPsnr = 30.0;

// The card picture the server serves, decoded as the client decodes card pictures (RGB).
std::shared_ptr<Platform::Texture> CardPicture(int rarity) {
  Corvel::Server::CardPainter painter(Corvel::Server::ServerOptions{}.fontPath,
                                      [](std::string_view) {});
  Corvel::Server::CardRecord card;
  card.id = "card-" + std::to_string(rarity);
  card.displayName = "佐々木 翔太郎";
  card.hiraganaRuby = "ささき しょうたろう";
  card.uniformNumber = 18;
  card.rarity = rarity;
  const std::vector<unsigned char> jpeg = painter.PaintFront(card);
  auto texture = Platform::Texture::Create(1, 1, Platform::PixelFormat::RGB24);
  std::string error;
  EXPECT_TRUE(texture->LoadImage(jpeg, &error)) << error;
  return texture;
}

// Peak signal-to-noise ratio of the drawing in canvas pixels (x, y, w, h) against `want` (RGB,
// w x h), in decibels.
double Psnr(const HeadlessRenderer& renderer, int x, int y, int w, int h,
            const std::vector<std::uint8_t>& want) {
  double squares = 0;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const auto p = renderer.At(x + col, y + row);
      const std::uint8_t* q = &want[(std::size_t(row) * std::size_t(w) + std::size_t(col)) * 3];
      const double d[3] = {double(p.r) - q[0], double(p.g) - q[1], double(p.b) - q[2]};
      squares += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    }
  }
  const double mean = squares / (3.0 * double(w) * double(h));
  return mean <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

struct Shown {
  const char* where;
  int w, h;
};

class CardPictureFilteringTest : public DrawingTest, public testing::WithParamInterface<Shown> {
 protected:
  HeadlessRenderer renderer;  // 750 x 1334: one output pixel per canvas unit
};

// Both the first frames (drawn from a halving copy, filtered at draw time) and the steady ones
// (from a copy of the drawn size) must pass, for a picture that keeps its pixels and for one
// released after upload, as the client's card pictures are.
TEST_P(CardPictureFilteringTest, LooksLikeThePictureShrunkByAnAreaFilter) {
  const Shown shown = GetParam();
  for (int rarity : {0, 3}) {
    SCOPED_TRACE("rarity " + std::to_string(rarity));
    auto texture = CardPicture(rarity);
    ASSERT_EQ(texture->Width(), Corvel::Server::CardPainter::kWidth);
    const auto pixels = texture->Pixels();
    const std::vector<std::uint8_t> want =
        Platform::AreaScale(pixels.data(), texture->Width(), texture->Height(), 3,
                            Platform::Rect{0, 0, float(texture->Width()), float(texture->Height())},
                            shown.w, shown.h);
    auto* picture = Make("Picture", 10, 10, float(shown.w), float(shown.h));
    picture->AddComponent<Platform::RawImage>()->SetTexture(texture);
    if (rarity == 3) texture->ReleaseCpuCopy();

    renderer.Render(engine);
    EXPECT_GE(Psnr(renderer, 10, 10, shown.w, shown.h, want), kMinimumPsnr) << "first frame";
    for (int i = 0; i < Platform::TextureCache::kStableFrames + 1; ++i) renderer.Render(engine);
    EXPECT_GE(Psnr(renderer, 10, 10, shown.w, shown.h, want), kMinimumPsnr) << "steady frame";
    Platform::Destroy(picture);
    engine.Frame();
  }
}

// The collection's and the result grid's thumbnails in a 450 x 800 window and headless, a small
// list picture, and the detail window's card in both.
INSTANTIATE_TEST_SUITE_P(Sizes, CardPictureFilteringTest,
                         testing::Values(Shown{"list", 60, 84}, Shown{"thumbnailWindow", 96, 134}, Shown{"gallery", 150, 209},
                                         Shown{"thumbnail", 158, 222},
                                         Shown{"detailWindow", 312, 434},
                                         Shown{"detail", 520, 724}),
                         [](const auto& info) { return std::string(info.param.where); });

}  // namespace
