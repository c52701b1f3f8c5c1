// On a surface it can write to, the drawer fills and blends texts and shape tiles itself: the
// pixels must be exactly the ones SDL's software renderer makes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/SceneDrawer.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"

namespace {

using namespace RenderTest;
using Platform::Color;
using Platform::HeadlessRenderer;

TEST(PixelBlendTest, BlendsExactlyAsSdlsBlitForEveryRowLength) {
  std::mt19937 random(7);
  // Clear, opaque and partly covered pixels, mixed so that runs of four are each, and neither.
  auto pixel = [&] {
    const std::uint32_t rgb = std::uint32_t(random()) & 0xffffffu;
    switch (random() % 4) {
      case 0:
        return rgb;
      case 1:
        return rgb | 0xff000000u;
      default:
        return rgb | std::uint32_t(random() % 256) << 24;
    }
  };
  for (int w = 1; w <= 13; ++w) {
    SCOPED_TRACE(w);
    const int h = 3, srcPitch = w + 3;
    std::vector<std::uint32_t> src(std::size_t(srcPitch) * h), dst(std::size_t(w) * h);
    for (auto& p : src) p = pixel();
    for (auto& p : dst) p = pixel();
    std::vector<std::uint32_t> ours = dst, sdls = dst;
    Platform::PixelBlend::Over(src.data(), std::size_t(srcPitch), ours.data(), std::size_t(w), w, h);

    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), w, h, 32, srcPitch * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* onto =
        SDL_CreateRGBSurfaceWithFormatFrom(sdls.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(from && onto) << SDL_GetError();
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_BlitSurface(from, nullptr, onto, nullptr), 0) << SDL_GetError();
    SDL_FreeSurface(from);
    SDL_FreeSurface(onto);
    for (std::size_t i = 0; i < ours.size(); ++i) {
      ASSERT_EQ(ours[i], sdls[i]) << "pixel " << i << ": " << std::hex << src[i % std::size_t(w)]
                                  << " over " << dst[i];
    }
  }
}

class DirectDrawingTest : public DrawingTest {
 protected:
  Platform::Image* Panel(const char* name, float x, float y, float w, float h, Color fill,
                         Platform::GameObject* parent = nullptr) {
    auto* image = Make(name, x, y, w, h, parent)->AddComponent<Platform::Image>();
    image->SetColor(fill);
    image->SetCornerRadius(20);
    image->SetBorderWidth(5);
    image->SetBorderColor({0.3f, 0.5f, 0.9f, 1});
    image->SetGlowWidth(14);
    image->SetGlowColor({0.95f, 0.75f, 0.1f, 0.8f});
    return image;
  }
  Platform::Label* Text(const char* text, float x, float y, Color color,
                        Platform::GameObject* parent = nullptr) {
    auto* label = Make("Label", x, y, 500, 60, parent)->AddComponent<Platform::Label>();
    label->SetText(text);
    label->SetColor(color);
    return label;
  }
};

TEST_F(DirectDrawingTest, EveryPixelIsTheOneSdlsRendererDraws) {
  Make("Background", 0, 0, 750, 1334)->AddComponent<Platform::Image>()->SetColor(
      {0.96f, 0.95f, 0.92f, 1});
  Panel("Opaque", 40, 40, 300, 200, {1, 1, 1, 1});
  Panel("Translucent", 400, 40, 300, 200, {0.2f, 0.6f, 0.3f, 0.5f});
  Text("コレクション ★★★★", 60, 280, {0.1f, 0.2f, 0.4f, 1});
  Text("半透明の文字", 60, 350, {0.8f, 0.1f, 0.1f, 0.6f});
  auto picture = Platform::Texture::Create(40, 40);
  std::vector<std::uint8_t> rgba(40 * 40 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 37 % 251);
  picture->SetPixels(rgba);  // translucent here and there
  Make("Picture", 420, 300, 150, 150)->AddComponent<Platform::RawImage>()->SetTexture(picture);
  // Pictures shown smaller than they are: after a few frames drawn from copies of their drawn
  // size, plain and with rounded corners.
  auto large = Platform::Texture::Create(240, 320);
  std::vector<std::uint8_t> card(240 * 320 * 4);
  for (std::size_t i = 0; i < card.size(); ++i) card[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 13 % 253);
  large->SetPixels(card);
  Make("Small", 600, 300, 70, 90)->AddComponent<Platform::RawImage>()->SetTexture(large);
  auto* rounded = Panel("Rounded", 600, 400, 90, 120, {1, 1, 1, 1});
  rounded->SetSprite(Platform::Sprite::Create(large));
  // A list viewport cutting through a glowing panel and a text, as a scroll view does.
  auto* viewport = Make("Viewport", 60, 520, 600, 300);
  viewport->AddComponent<Platform::RectMask>();
  Panel("Cut", -30, 200, 400, 200, {1, 1, 1, 1}, viewport);
  Text("見切れる文字", 250, 270, {0, 0, 0, 1}, viewport);
  // A faded group: its tiles and texts are tinted, which SDL draws.
  auto* faded = Make("Faded", 60, 900, 600, 300);
  faded->AddComponent<Platform::AlphaGroup>()->SetAlpha(0.6f);
  Panel("InFaded", 20, 20, 300, 200, {1, 1, 1, 1}, faded);
  Text("うすい", 350, 60, {0, 0, 0, 1}, faded);

  HeadlessRenderer direct, sdl;
  sdl.Drawer().DrawDirectlyInto(nullptr);
  for (int i = 0; i < 6; ++i) {  // through the first frames and the settled ones
    direct.Drawer().Invalidate();
    sdl.Drawer().Invalidate();
    direct.Render(engine);
    sdl.Render(engine);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < direct.Height(); ++y) {
      for (int x = 0; x < direct.Width(); ++x) {
        const auto a = direct.At(x, y), b = sdl.At(x, y);
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) {
          if (differing++ == 0) firstX = x, firstY = y;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "frame " << i << ", first at (" << firstX << ", " << firstY << ")";
  }
  EXPECT_GT(CountInk(direct, 60, 280, 500, 60, Rgb{245, 242, 235}), 100);
  EXPECT_GE(direct.Drawer().LastFrame().exactCopyDraws, 2);
}

}  // namespace
