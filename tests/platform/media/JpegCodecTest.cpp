/*
 * Tests JpegCodec on pictures built in memory: quadrant images are encoded, decoded and compared
 * within a tolerance because JPEG is lossy. Other tests damage the encoded bytes by cutting,
 * overwriting or patching them and expect a MediaError. Sizes, the clamping of quality and the
 * refusal of mismatched pixel buffers are covered as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestImages.h"
#include "platform/media/JpegCodec.h"
#include "platform/media/MediaError.h"

using namespace Platform;
using namespace MediaTest;

namespace {

// One row of the parameter table: name becomes part of the test's name, and tolerance is the
// largest difference allowed in a colour channel.
struct RoundTripCase {
  const char* name;
  PixelFormat encodeFrom;
  PixelFormat decodeTo;
  int quality;
  bool fast;
  int tolerance;
};

class JpegRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(JpegRoundTrip, KeepsQuadrantColoursWithinTolerance) {
  const RoundTripCase& c = GetParam();
  Bitmap source = Quadrants(96, 64, c.encodeFrom);
  Bytes jpeg = JpegCodec::Encode(source, c.quality);
  ASSERT_TRUE(JpegCodec::HasSignature(jpeg));

  Bitmap decoded = JpegCodec::Decode(jpeg, c.decodeTo, c.fast);
  EXPECT_EQ(decoded.width, 96);
  EXPECT_EQ(decoded.height, 64);
  EXPECT_EQ(decoded.format, c.decodeTo);
  // Fatal on purpose: PixelAt indexes the buffer without a bounds check.
  ASSERT_EQ(decoded.pixels.size(), decoded.ExpectedSize());
  int quadrant = 0;
  // QuadCentres and QuadColours share one order, so the counter pairs them. For 96x64 the points
  // are (24,16), (72,16), (24,48) and (72,48).
  for (auto [x, y] : QuadCentres(96, 64)) {
    Rgba got = PixelAt(decoded, x, y);
    // Three channels are compared by default, so a source alpha of 0 or 128 does not count as a
    // difference.
    EXPECT_LE(MaxChannelDifference(got, QuadColours[quadrant]), c.tolerance)
        << "quadrant " << quadrant << " got " << got[0] << "," << got[1] << "," << got[2];
    // JPEG has no alpha: whatever the source had, a decode to RGBA32 is opaque.
    EXPECT_EQ(got[3], 255);
    ++quadrant;
  }
}

// The tolerance shrinks as quality rises: 12 at 75, 6 at 95 and 4 at 100. The lambda turns the
// name field into the test suffix, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegRoundTrip,
    testing::Values(
        RoundTripCase{"Rgb_q75_fast", PixelFormat::RGB24, PixelFormat::RGB24, 75, true, 12},
        RoundTripCase{"Rgb_q75_accurate", PixelFormat::RGB24, PixelFormat::RGB24, 75, false, 12},
        RoundTripCase{"RgbaSource_q75", PixelFormat::RGBA32, PixelFormat::RGB24, 75, true, 12},
        RoundTripCase{"ToRgba_q95", PixelFormat::RGB24, PixelFormat::RGBA32, 95, true, 6},
        RoundTripCase{"Rgba_q100", PixelFormat::RGBA32, PixelFormat::RGBA32, 100, false, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegCodec, EncodesOddSizesAndReadsTheirHeader) {
  // Neither side is a multiple of JPEG's 8-pixel block, so the encoder has to pad. The decoded
  // size must be 13 * 7 * 3 = 273 bytes, without that padding.
  Bitmap source = Quadrants(13, 7, PixelFormat::RGB24);
  Bytes jpeg = JpegCodec::Encode(source, 75);
  ImageHeader header = JpegCodec::ReadHeader(jpeg);
  EXPECT_EQ(header.width, 13);
  EXPECT_EQ(header.height, 7);
  EXPECT_FALSE(header.hasAlpha);
  EXPECT_EQ(JpegCodec::Decode(jpeg, PixelFormat::RGB24).pixels.size(), 13u * 7u * 3u);
}

TEST(JpegCodec, HigherQualityGivesMoreBytesAndQualityIsClamped) {
  Bitmap source = Quadrants(64, 64, PixelFormat::RGB24);
  // Noise makes the size depend on the quality.
  Bytes noise = Garbage(source.pixels.size());
  // Halving both terms keeps the sum at 127 + 127 = 254 or less, so the cast cannot wrap.
  for (std::size_t i = 0; i < noise.size(); ++i)
    source.pixels[i] = static_cast<std::uint8_t>(source.pixels[i] / 2 + noise[i] / 2);
  EXPECT_LT(JpegCodec::Encode(source, 20).size(), JpegCodec::Encode(source, 90).size());
  // Byte-for-byte equality shows the clamping: 0 behaves as 1, and 250 as 100.
  EXPECT_EQ(JpegCodec::Encode(source, 0), JpegCodec::Encode(source, 1));
  EXPECT_EQ(JpegCodec::Encode(source, 250), JpegCodec::Encode(source, 100));
}

// A truncated stream must fail outright: TurboJPEG alone would hand back grey rows and a warning.
TEST(JpegCodec, TruncatedStreamsFail) {
  Bytes jpeg = JpegCodec::Encode(Quadrants(160, 120, PixelFormat::RGB24), 75);
  // Dropping two bytes removes just the end marker, with all picture data still there; the
  // smallest cuts leave only part of the headers.
  for (std::size_t keep : {jpeg.size() - 2, jpeg.size() - 40, jpeg.size() / 2, std::size_t{300},
                           std::size_t{20}, std::size_t{3}}) {
    SCOPED_TRACE("kept " + std::to_string(keep) + " of " + std::to_string(jpeg.size()));
    try {
      JpegCodec::Decode(Truncated(jpeg, keep), PixelFormat::RGB24);
      ADD_FAILURE() << "a truncated JPEG decoded";
    } catch (const MediaError& e) {
      EXPECT_NE(std::string(e.what()).find("JPEG decode"), std::string::npos) << e.what();
    }
  }
}

TEST(JpegCodec, RejectsGarbageAndEmptyData) {
  // Garbage starts from a fixed seed, so these bytes are the same in every run.
  Bytes garbage = Garbage(4096);
  EXPECT_FALSE(JpegCodec::HasSignature(garbage));
  EXPECT_THROW(JpegCodec::Decode(garbage, PixelFormat::RGB24), MediaError);
  EXPECT_THROW(JpegCodec::Decode(Bytes{}, PixelFormat::RGB24), MediaError);

  // Valid start, garbage after the header.
  Bytes jpeg = JpegCodec::Encode(Quadrants(64, 64, PixelFormat::RGB24), 75);
  // Sized so that the copy ends exactly at the end of the stream, leaving the first 40 bytes
  // intact.
  Bytes tail = Garbage(jpeg.size() - 40);
  std::copy(tail.begin(), tail.end(), jpeg.begin() + 40);
  EXPECT_THROW(JpegCodec::Decode(jpeg, PixelFormat::RGB24), MediaError);
}

// A few bytes may claim a picture of gigapixels; the size is refused before anything is allocated.
TEST(JpegCodec, RefusesHeadersClaimingHugeImages) {
  Bytes jpeg = JpegCodec::Encode(Quadrants(16, 16, PixelFormat::RGB24), 75);
  bool patched = false;
  // Adding 8 to i, rather than subtracting it from the size, keeps the unsigned comparison from
  // wrapping and the write to i + 8 in bounds.
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      // Height sits at i + 5 and width at i + 7, high byte first; 0xFF00 is 65280.
      jpeg[i + 5] = 0xFF;
      jpeg[i + 6] = 0x00;
      jpeg[i + 7] = 0xFF;
      jpeg[i + 8] = 0x00;
      patched = true;
      break;
    }
  }
  // Without a patched header the decode below would prove nothing.
  ASSERT_TRUE(patched);
  try {
    // As RGBA32 this would take 65280 * 65280 * 4 bytes, about 17 GB.
    JpegCodec::Decode(jpeg, PixelFormat::RGBA32);
    ADD_FAILURE() << "a 65280x65280 JPEG was accepted";
  } catch (const MediaError& e) {
    EXPECT_NE(std::string(e.what()).find("65280x65280"), std::string::npos) << e.what();
  }
}

TEST(JpegCodec, EncodeRefusesPixelsThatDoNotMatchTheSize) {
  Bitmap source = Quadrants(8, 8, PixelFormat::RGB24);
  // Leaves 191 bytes where 8 * 8 * 3 = 192 are needed.
  source.pixels.pop_back();
  EXPECT_THROW(JpegCodec::Encode(source, 75), MediaError);
  // Zero bytes do match a 0x0 picture, so the size itself has to be refused here.
  EXPECT_THROW(JpegCodec::Encode(Bytes{}, 0, 0, PixelFormat::RGB24, 75), MediaError);
}

}  // namespace
