/*
 * Tests PngCodec in memory and through files. Since PNG is lossless, round trips compare whole
 * pixel buffers, and tolerance is used only where alpha is blended away. Grey and palette inputs
 * come from WritePng, and damaged inputs are made by cutting or patching encoded bytes. Crc32 and
 * PutBigEndian let a test forge a header whose checksum still matches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestImages.h"
#include "platform/media/MediaError.h"
#include "platform/media/PngCodec.h"

using namespace Platform;
using namespace MediaTest;

namespace {

// The CRC-32 that PNG stores after each chunk, computed bit by bit: the register starts as all
// ones and is inverted at the end.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from zero gives all ones or zero, so the polynomial is applied only
    // when that bit was set: 2 becomes 1, while 1 becomes 0xEDB88320.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores integers with the high byte first: 100000 is written as 00 01 86 A0. The four bytes
// from at must already exist.
void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST(PngCodec, RgbaRoundTripIsExactAndKeepsAlpha) {
  Bitmap source = Quadrants(31, 17, PixelFormat::RGBA32);
  Bytes png = PngCodec::Encode(source);
  ASSERT_TRUE(PngCodec::HasSignature(png));
  ImageHeader header = PngCodec::ReadHeader(png);
  EXPECT_EQ(header.width, 31);
  EXPECT_EQ(header.height, 17);
  EXPECT_TRUE(header.hasAlpha);

  Bitmap decoded = PngCodec::Decode(png, PixelFormat::RGBA32);
  EXPECT_EQ(decoded.width, 31);
  EXPECT_EQ(decoded.height, 17);
  // This includes the bottom-left quadrant, whose colour must survive although its alpha is 0.
  EXPECT_EQ(decoded.pixels, source.pixels);
}

// Incompressible pixels come close to the encoder's worst-case buffer; both modes stay lossless.
TEST(PngCodec, NoiseRoundTripsExactlyInBothModes) {
  Bytes noise = Garbage(57 * 43 * 4);
  for (bool favourSpeed : {false, true}) {
    Bytes png = PngCodec::Encode(noise, 57, 43, PixelFormat::RGBA32, favourSpeed);
    EXPECT_EQ(PngCodec::Decode(png, PixelFormat::RGBA32).pixels, noise) << favourSpeed;
  }
}

TEST(PngCodec, RgbImageHasNoAlphaAndDecodesOpaqueToRgba) {
  Bitmap source = Quadrants(20, 10, PixelFormat::RGB24);
  Bytes png = PngCodec::Encode(source);
  EXPECT_FALSE(PngCodec::ReadHeader(png).hasAlpha);
  EXPECT_EQ(PngCodec::Decode(png, PixelFormat::RGB24).pixels, source.pixels);
  Bitmap rgba = PngCodec::Decode(png, PixelFormat::RGBA32);
  // The point lies in the top-right quadrant. Its alpha is 255 and not the 128 of QuadColours,
  // because the RGB24 source never stored one.
  EXPECT_EQ(PixelAt(rgba, 15, 2), (Rgba{30, 200, 40, 255}));
}

TEST(PngCodec, AlphaDroppedToRgbCompositesOntoBlack) {
  Bitmap decoded = PngCodec::Decode(PngCodec::Encode(Quadrants(20, 10, PixelFormat::RGBA32)),
                                    PixelFormat::RGB24);
  // For RGB24 PixelAt supplies the 255 itself, so only the three colours are tested in these
  // lines.
  EXPECT_EQ(PixelAt(decoded, 2, 2), (Rgba{220, 30, 30, 255}));  // opaque: unchanged
  EXPECT_EQ(PixelAt(decoded, 2, 8), (Rgba{0, 0, 0, 255}));      // fully transparent: black
  // Alpha 128 over black: libpng blends in linear light, so green 200 becomes about 148, not 100.
  EXPECT_NEAR(PixelAt(decoded, 15, 2)[1], 148, 6);
}

// libpng's simplified reader converts grey and palette images to the RGB(A) we ask for.
TEST(PngCodec, ConvertsGreyAndPaletteImages) {
  const int width = 4, height = 2;
  const std::uint8_t grey[width * height] = {0, 85, 170, 255, 10, 20, 30, 40};
  Bytes greyPng = WritePng(grey, width, height, PNG_FORMAT_GRAY);
  EXPECT_FALSE(PngCodec::ReadHeader(greyPng).hasAlpha);
  Bitmap fromGrey = PngCodec::Decode(greyPng, PixelFormat::RGB24);
  // A grey level is repeated in all three channels.
  EXPECT_EQ(PixelAt(fromGrey, 1, 0), (Rgba{85, 85, 85, 255}));
  EXPECT_EQ(PixelAt(fromGrey, 3, 0), (Rgba{255, 255, 255, 255}));

  // Palette of three RGBA entries; index 2 is fully transparent, which PNG stores as tRNS.
  const std::uint8_t palette[3 * 4] = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 0};
  // Each value picks a palette entry: the first row 0, 1, 2, 0 reads red, blue, transparent green,
  // red.
  const std::uint8_t indices[width * height] = {0, 1, 2, 0, 1, 1, 0, 2};
  Bytes palettePng = WritePng(indices, width, height, PNG_FORMAT_RGBA_COLORMAP, palette, 3);
  // Offset 25 follows the signature (8), chunk length (4), chunk type (4), width (4), height (4)
  // and bit depth (1).
  EXPECT_EQ(palettePng[25], 3) << "expected colour type 3 (palette) in IHDR";
  EXPECT_TRUE(PngCodec::ReadHeader(palettePng).hasAlpha);
  Bitmap fromPalette = PngCodec::Decode(palettePng, PixelFormat::RGBA32);
  EXPECT_EQ(PixelAt(fromPalette, 0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(fromPalette, 1, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(fromPalette, 2, 0)[3], 0);
}

TEST(PngCodec, TruncatedStreamsFail) {
  Bitmap source = Quadrants(120, 90, PixelFormat::RGBA32);
  // Noise so the image data spans many bytes.
  Bytes noise = Garbage(source.pixels.size());
  // A step of 4 replaces the red channel only.
  for (std::size_t i = 0; i < noise.size(); i += 4) source.pixels[i] = noise[i];
  Bytes png = PngCodec::Encode(source);
  // Ensures that the fixed lengths below really cut the stream and that the subtraction cannot
  // wrap.
  ASSERT_GT(png.size(), 2000u);
  // The closing IEND chunk takes 12 bytes, so removing 4 more cuts off the checksum of the chunk
  // before it. The shortest cut, 8 bytes, keeps the signature alone.
  for (std::size_t keep :
       {png.size() - 12 - 4, png.size() / 2, std::size_t{100}, std::size_t{40}, std::size_t{8}}) {
    SCOPED_TRACE("kept " + std::to_string(keep) + " of " + std::to_string(png.size()));
    try {
      PngCodec::Decode(Truncated(png, keep), PixelFormat::RGBA32);
      ADD_FAILURE() << "a truncated PNG decoded";
    } catch (const MediaError& e) {
      EXPECT_NE(std::string(e.what()).find("PNG decode"), std::string::npos) << e.what();
    }
  }
}

TEST(PngCodec, RejectsGarbageCorruptAndEmptyData) {
  EXPECT_THROW(PngCodec::Decode(Garbage(2048), PixelFormat::RGBA32), MediaError);
  EXPECT_THROW(PngCodec::Decode(Bytes{}, PixelFormat::RGBA32), MediaError);

  // A flipped byte inside the image data breaks its checksum.
  Bytes png = PngCodec::Encode(Quadrants(40, 40, PixelFormat::RGB24));
  png[png.size() / 2] ^= 0x5A;
  EXPECT_THROW(PngCodec::Decode(png, PixelFormat::RGB24), MediaError);
}

TEST(PngCodec, RefusesHeadersClaimingHugeImages) {
  Bytes png = PngCodec::Encode(Quadrants(8, 8, PixelFormat::RGB24));
  // IHDR data starts at 16: width, height; its CRC covers type + data (bytes 12..28).
  PutBigEndian(png, 16, 100000);
  PutBigEndian(png, 20, 100000);
  // 17 bytes are the 4 of the type and the 13 of the IHDR data. This must follow both size
  // changes, or the stale checksum would be a reason to fail before the size is considered.
  PutBigEndian(png, 29, Crc32(&png[12], 17));
  try {
    // At four bytes a pixel this picture would need 40 GB.
    PngCodec::Decode(png, PixelFormat::RGBA32);
    ADD_FAILURE() << "a 100000x100000 PNG was accepted";
  } catch (const MediaError& e) {
    EXPECT_NE(std::string(e.what()).find("100000x100000"), std::string::npos) << e.what();
  }
}

class PngFile : public testing::Test {
 protected:
  TempDirectory dir{TestName()};
};

TEST_F(PngFile, WriteFileReplacesTheFileWithTheImage) {
  const std::string path = dir.File("shot.png");
  { std::ofstream(path) << "an older, longer file that must not survive in the tail"; }
  Bitmap source = Quadrants(12, 6, PixelFormat::RGBA32);
  // The target already holds text, so a decodable result shows that the old content was replaced.
  PngCodec::WriteFile(path, source.pixels, 12, 6);

  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(PngCodec::Decode(bytes, PixelFormat::RGBA32).pixels, source.pixels);
}

TEST_F(PngFile, WriteFileIntoAMissingDirectoryNamesThePath) {
  const std::string path = dir.File("absent/shot.png");
  Bitmap source = Quadrants(4, 4, PixelFormat::RGBA32);
  try {
    PngCodec::WriteFile(path, source.pixels, 4, 4);
    ADD_FAILURE() << "wrote into a missing directory";
  } catch (const MediaError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  // 5x4 RGBA pixels need 80 bytes and the source has 64. The check has to come before the file is
  // opened, since no bad.png may be left behind.
  EXPECT_THROW(PngCodec::WriteFile(dir.File("bad.png"), source.pixels, 5, 4), MediaError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("bad.png")));
}

}  // namespace
