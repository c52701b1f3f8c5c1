// Card-picture codec costs at the card size (654x910): JPEG and PNG decode, JPEG encode at quality
// 75 (what the downloader does before saving), the whole front-texture path, and a PNG screenshot.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/media/Bitmap.h"
#include "platform/media/JpegCodec.h"
#include "platform/media/PngCodec.h"
#include "platform/media/Texture.h"

using namespace Platform;

namespace {

constexpr int CardWidth = 654;
constexpr int CardHeight = 910;

// Photo-like content: smooth shapes plus fine noise, so JPEG and PNG sizes (and so their costs)
// resemble a real picture's rather than a flat colour's.
Bitmap CardLikePicture(int width, int height, PixelFormat format) {
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.format = format;
  bitmap.pixels.resize(bitmap.ExpectedSize());
  const std::size_t bpp = BytesPerPixel(format);
  std::uint32_t noise = 2463534242u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int jitter = static_cast<int>(noise % 17) - 8;
      const double fx = x / 37.0, fy = y / 53.0;
      int channel[4] = {
          static_cast<int>(128 + 90 * std::sin(fx) * std::cos(fy)) + jitter,
          static_cast<int>(40 + 180.0 * y / height) + jitter,
          static_cast<int>(128 + 100 * std::sin((x + y) / 71.0)) + jitter,
          255,
      };
      std::uint8_t* p = &bitmap.pixels[(static_cast<std::size_t>(y) * width + x) * bpp];
      for (std::size_t i = 0; i < bpp; ++i) {
        p[i] = static_cast<std::uint8_t>(channel[i] < 0 ? 0 : channel[i] > 255 ? 255 : channel[i]);
      }
    }
  }
  return bitmap;
}

const Bitmap& CardRgb() {
  static const Bitmap bitmap = CardLikePicture(CardWidth, CardHeight, PixelFormat::RGB24);
  return bitmap;
}

const std::vector<std::uint8_t>& CardJpeg() {
  static const std::vector<std::uint8_t> bytes = JpegCodec::Encode(CardRgb(), 75);
  return bytes;
}

const std::vector<std::uint8_t>& CardPng() {
  static const std::vector<std::uint8_t> bytes = PngCodec::Encode(CardRgb());
  return bytes;
}

void JpegDecode(benchmark::State& state) {
  const bool fast = state.range(0) != 0;
  for (auto _ : state) {
    Bitmap bitmap = JpegCodec::Decode(CardJpeg(), PixelFormat::RGB24, fast);
    benchmark::DoNotOptimize(bitmap.pixels.data());
  }
  state.counters["file_kb"] = static_cast<double>(CardJpeg().size()) / 1024.0;
  state.SetLabel(fast ? "fast DCT + fast upsampling" : "accurate DCT, smooth upsampling");
}
BENCHMARK(JpegDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void PngDecode(benchmark::State& state) {
  for (auto _ : state) {
    Bitmap bitmap = PngCodec::Decode(CardPng(), PixelFormat::RGB24);
    benchmark::DoNotOptimize(bitmap.pixels.data());
  }
  state.counters["file_kb"] = static_cast<double>(CardPng().size()) / 1024.0;
}
BENCHMARK(PngDecode)->Unit(benchmark::kMillisecond);

void JpegEncodeQuality75(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = JpegCodec::Encode(CardRgb(), 75);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["file_kb"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(JpegEncodeQuality75)->Unit(benchmark::kMillisecond);

// What showing one cached front picture costs: a card-sized RGB24 texture, the file decoded into
// it, compressed and its CPU copy released.
void FrontTextureFromJpeg(benchmark::State& state) {
  for (auto _ : state) {
    auto texture = Texture::Create(CardWidth, CardHeight, PixelFormat::RGB24);
    if (!texture->LoadImage(CardJpeg())) state.SkipWithError("decode failed");
    texture->Compress();
    texture->ReleaseCpuCopy();
    benchmark::DoNotOptimize(texture.get());
  }
}
BENCHMARK(FrontTextureFromJpeg)->Unit(benchmark::kMillisecond);

// What a downloaded picture costs before it is saved: decode the body, encode at quality 75.
void DownloadedPictureReencode(benchmark::State& state) {
  for (auto _ : state) {
    auto texture = Texture::Create(CardWidth, CardHeight, PixelFormat::RGBA32);
    if (!texture->LoadImage(CardPng())) state.SkipWithError("decode failed");
    std::vector<std::uint8_t> jpeg = texture->EncodeToJpeg(75);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(DownloadedPictureReencode)->Unit(benchmark::kMillisecond);

// A screenshot at the portrait reference size: flat panels with a grid of card-like pictures.
Bitmap ScreenLikePicture() {
  constexpr int width = 750, height = 1334;
  Bitmap shot = CardLikePicture(width, height, PixelFormat::RGBA32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int cx = x % 250, cy = y % 340;
      if (cx > 20 && cx < 230 && cy > 20 && cy < 320) continue;
      std::uint8_t* p = &shot.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = 240, p[1] = 236, p[2] = 228;
    }
  }
  return shot;
}

void PngEncodeScreenshot(benchmark::State& state) {
  static const Bitmap shot = ScreenLikePicture();
  const bool fast = state.range(0) != 0;
  std::size_t size = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = PngCodec::Encode(shot, fast);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["file_kb"] = static_cast<double>(size) / 1024.0;
  state.SetLabel(fast ? "fast mode (screenshot files)" : "default compression");
}
BENCHMARK(PngEncodeScreenshot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The texture's own overhead: a card-sized texture created and dropped, with nothing decoded.
void CreateCardTexture(benchmark::State& state) {
  for (auto _ : state) {
    auto texture = Texture::Create(CardWidth, CardHeight, PixelFormat::RGB24);
    benchmark::DoNotOptimize(texture.get());
  }
}
BENCHMARK(CreateCardTexture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
