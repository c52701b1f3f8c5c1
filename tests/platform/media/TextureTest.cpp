/*
 * Drives Platform::Texture through its life on the CPU: creation at a size, filling through
 * SetPixels or LoadImage, compression, release of the pixels and loading again. The pictures are
 * bitmaps from Quadrants, encoded in memory by PngCodec or JpegCodec, and the results are sampled
 * and compared with QuadColours, exactly for PNG and within a tolerance for JPEG. Release
 * listeners are registered through static calls and so outlive a single texture. Tests that add
 * one therefore remove it before the locals it captures go away.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestImages.h"
#include "platform/media/JpegCodec.h"
#include "platform/media/MediaError.h"
#include "platform/media/PngCodec.h"
#include "platform/media/Texture.h"

using namespace Platform;
using namespace MediaTest;

namespace {

// Works only while the texture is readable, since Pixels() throws after a release. The result has
// four channels for either format; for RGB24 the alpha comes back as 255.
Rgba TexturePixel(const Texture& texture, int x, int y) {
  return PixelAt(texture.Pixels().data(), texture.Width(), texture.Format(), x, y);
}

TEST(Texture, StartsBlackAtItsSizeAndFormat) {
  auto front = Texture::Create(654, 910, PixelFormat::RGB24);
  EXPECT_EQ(front->Width(), 654);
  EXPECT_EQ(front->Height(), 910);
  EXPECT_EQ(front->Format(), PixelFormat::RGB24);
  EXPECT_TRUE(front->IsReadable());
  EXPECT_FALSE(front->IsCompressed());
  // A row takes 654 * 3 = 1962 bytes, which is not a multiple of 4, so the exact size also shows
  // that rows are not padded.
  ASSERT_EQ(front->Pixels().size(), 654u * 910u * 3u);
  EXPECT_EQ(TexturePixel(*front, 653, 909), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Texture::Create(2, 2)->Format(), PixelFormat::RGBA32);
  // Zero, negative and one past the limit. The last pair has a tiny area, so it is the side length
  // that is refused and not the pixel count.
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {Bitmap::MaxSide + 1, 1}}) {
    EXPECT_THROW(Texture(w, h), MediaError) << w << "x" << h;
  }
}

struct LoadCase {
  const char* name;
  PixelFormat created;
  bool png;
  PixelFormat sourceFormat;  // what the file holds
  PixelFormat expected;      // the texture's format after loading
  // Largest channel difference accepted at a sampled point: 8 for lossy JPEG, 0 for PNG.
  int tolerance;
};

class TextureLoad : public testing::TestWithParam<LoadCase> {};

// Decoding takes the picture's own size, whatever the texture was created with, and a format
// that loses nothing of the picture.
TEST_P(TextureLoad, TakesThePicturesSizeAndFittingFormat) {
  const LoadCase& c = GetParam();
  Bitmap source = Quadrants(80, 60, c.sourceFormat);
  Bytes bytes = c.png ? PngCodec::Encode(source) : JpegCodec::Encode(source, 90);
  // The starting size differs from the picture's 80 x 60, so a load that kept the old size or
  // buffer would be noticed.
  auto texture = Texture::Create(654, 910, c.created);
  std::uint64_t before = texture->Revision();

  std::string error;
  ASSERT_TRUE(texture->LoadImage(bytes, &error)) << error;
  EXPECT_EQ(texture->Width(), 80);
  EXPECT_EQ(texture->Height(), 60);
  EXPECT_EQ(texture->Format(), c.expected);
  // 14,400 bytes for RGB24 and 19,200 for RGBA32; nothing of the larger first buffer may remain.
  EXPECT_EQ(texture->Pixels().size(), 80u * 60u * BytesPerPixel(c.expected));
  EXPECT_GT(texture->Revision(), before);
  int quadrant = 0;
  for (auto [x, y] : QuadCentres(80, 60)) {
    Rgba want = QuadColours[quadrant++];
    Rgba got = TexturePixel(*texture, x, y);
    EXPECT_LE(MaxChannelDifference(got, want), c.tolerance) << "at " << x << "," << y;
    // Alpha survives only from a PNG that holds it. A JPEG or an RGB24 PNG has none, so even an
    // RGBA32 texture must then read 255.
    bool alphaKept = c.png && c.sourceFormat == PixelFormat::RGBA32;
    EXPECT_EQ(got[3], alphaKept ? want[3] : 255) << "at " << x << "," << y;
  }
}

// An RGBA32 texture keeps its format whatever is loaded, while an RGB24 one is widened only when
// the picture has alpha. AlphaPngWidensRgb is thus the one case whose expected format differs from
// the created one.
INSTANTIATE_TEST_SUITE_P(Cases, TextureLoad,
                         testing::Values(LoadCase{"JpegIntoRgb", PixelFormat::RGB24, false,
                                                  PixelFormat::RGB24, PixelFormat::RGB24, 8},
                                         LoadCase{"JpegIntoRgba", PixelFormat::RGBA32, false,
                                                  PixelFormat::RGB24, PixelFormat::RGBA32, 8},
                                         LoadCase{"OpaquePngIntoRgb", PixelFormat::RGB24, true,
                                                  PixelFormat::RGB24, PixelFormat::RGB24, 0},
                                         LoadCase{"OpaquePngIntoRgba", PixelFormat::RGBA32, true,
                                                  PixelFormat::RGB24, PixelFormat::RGBA32, 0},
                                         LoadCase{"AlphaPngWidensRgb", PixelFormat::RGB24, true,
                                                  PixelFormat::RGBA32, PixelFormat::RGBA32, 0},
                                         LoadCase{"AlphaPngIntoRgba", PixelFormat::RGBA32, true,
                                                  PixelFormat::RGBA32, PixelFormat::RGBA32, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed decode leaves the texture exactly as it was: never a half-grey picture.
TEST(Texture, FailedLoadChangesNothing) {
  Bitmap picture = Quadrants(64, 48, PixelFormat::RGB24);
  Bytes jpeg = JpegCodec::Encode(picture, 75);
  Bytes png = PngCodec::Encode(picture);
  struct Case {
    const char* name;
    Bytes bytes;
    // Part of the message, not all of it. A file cut to two thirds still begins with its
    // signature, so the error names its format; the other inputs match neither.
    const char* errorMentions;
  } cases[] = {
      {"truncated JPEG", Truncated(jpeg, jpeg.size() * 2 / 3), "JPEG"},
      {"truncated PNG", Truncated(png, png.size() * 2 / 3), "PNG"},
      {"garbage", Garbage(1000), "neither a JPEG nor a PNG"},
      {"empty", Bytes{}, "neither a JPEG nor a PNG"},
  };
  auto texture = Texture::Create(10, 10, PixelFormat::RGB24);
  ASSERT_TRUE(texture->LoadImage(JpegCodec::Encode(Quadrants(30, 20, PixelFormat::RGB24), 90)));
  // A copy of the bytes, so it cannot change along with the texture it is compared with.
  const Bytes pixelsBefore(texture->Pixels().begin(), texture->Pixels().end());
  const std::uint64_t revisionBefore = texture->Revision();
  // A successful load clears the compressed state, so setting it here shows whether a failed one
  // touches it. The revision read just before stays valid, as Compress() does not change it.
  texture->Compress();

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(texture->LoadImage(c.bytes, &error));
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    EXPECT_EQ(texture->Width(), 30);
    EXPECT_EQ(texture->Height(), 20);
    EXPECT_EQ(texture->Format(), PixelFormat::RGB24);
    EXPECT_TRUE(texture->IsCompressed());
    EXPECT_EQ(texture->Revision(), revisionBefore);
    // The form with four iterators also compares the lengths.
    EXPECT_TRUE(std::equal(pixelsBefore.begin(), pixelsBefore.end(), texture->Pixels().begin(),
                           texture->Pixels().end()));
  }
}

TEST(Texture, RevisionsAreUniqueAcrossTexturesAndChanges) {
  std::set<std::uint64_t> seen;
  auto a = Texture::Create(4, 4);
  auto b = Texture::Create(4, 4);
  // insert().second is false for a value already in the set, so each of these lines fails on a
  // repeated revision.
  EXPECT_TRUE(seen.insert(a->Revision()).second);
  EXPECT_TRUE(seen.insert(b->Revision()).second);

  Bitmap red = Quadrants(4, 4, PixelFormat::RGBA32);
  a->SetPixels(red.pixels);
  EXPECT_TRUE(seen.insert(a->Revision()).second);
  ASSERT_TRUE(b->LoadImage(PngCodec::Encode(red)));
  EXPECT_TRUE(seen.insert(b->Revision()).second);
  // b changed after a did, so its number is higher: revisions grow across textures, not per
  // texture.
  EXPECT_GT(b->Revision(), a->Revision());

  // State changes that leave the pixels alone keep the revision.
  const std::uint64_t revision = a->Revision();
  a->Compress();
  a->ReleaseCpuCopy();
  EXPECT_EQ(a->Revision(), revision);
}

TEST(Texture, SetPixelsRefusesTheWrongSize) {
  auto texture = Texture::Create(3, 2, PixelFormat::RGB24);
  // 24 bytes would fit 3 x 2 in RGBA32, but this RGB24 texture needs 18.
  EXPECT_THROW(texture->SetPixels(Bytes(3 * 2 * 4)), MediaError);
  Bytes pixels(3 * 2 * 3, 7);
  texture->SetPixels(pixels);
  EXPECT_EQ(TexturePixel(*texture, 2, 1), (Rgba{7, 7, 7, 255}));
}

TEST(Texture, EncodeToJpegRoundTripsThroughLoadImage) {
  auto texture = Texture::Create(8, 8, PixelFormat::RGBA32);
  ASSERT_TRUE(texture->LoadImage(PngCodec::Encode(Quadrants(64, 64, PixelFormat::RGBA32))));
  Bytes jpeg = texture->EncodeToJpeg(75);
  ASSERT_TRUE(JpegCodec::HasSignature(jpeg));

  auto copy = Texture::Create(654, 910, PixelFormat::RGB24);
  ASSERT_TRUE(copy->LoadImage(jpeg));
  EXPECT_EQ(copy->Width(), 64);
  EXPECT_EQ(copy->Height(), 64);
  int quadrant = 0;
  for (auto [x, y] : QuadCentres(64, 64)) {
    // Looser than the 8 used elsewhere because this JPEG is encoded at 75, not 90. The increment
    // is sound inside the macro, which evaluates each argument once.
    EXPECT_LE(MaxChannelDifference(TexturePixel(*copy, x, y), QuadColours[quadrant++]), 12);
  }
}

// The front-picture path: decode, compress, release. Size and format stay known, the pixels go,
// and a renderer listening hears the release while the pixels are still there.
TEST(Texture, ReleaseDropsPixelsAfterTellingListeners) {
  auto texture = Texture::Create(654, 910, PixelFormat::RGB24);
  ASSERT_TRUE(texture->LoadImage(JpegCodec::Encode(Quadrants(40, 30, PixelFormat::RGB24), 90)));
  texture->Compress();

  int heard = 0;
  Rgba seenPixel{};
  // The lambda holds references to locals, so it has to be removed before the test returns.
  std::uint64_t id = Texture::AddReleaseListener([&](const Texture& released) {
    ++heard;
    EXPECT_TRUE(released.IsReadable());
    seenPixel = TexturePixel(released, 5, 5);
  });
  texture->ReleaseCpuCopy();
  texture->ReleaseCpuCopy();  // a second release has nothing left to tell
  EXPECT_TRUE(Texture::RemoveReleaseListener(id));
  EXPECT_FALSE(Texture::RemoveReleaseListener(id));

  EXPECT_EQ(heard, 1);
  EXPECT_LE(MaxChannelDifference(seenPixel, QuadColours[0]), 8);
  EXPECT_FALSE(texture->IsReadable());
  EXPECT_TRUE(texture->IsCompressed());
  EXPECT_EQ(texture->Width(), 40);
  EXPECT_EQ(texture->Height(), 30);
  EXPECT_EQ(texture->Format(), PixelFormat::RGB24);
  EXPECT_THROW(texture->Pixels(), MediaError);
  EXPECT_THROW(texture->EncodeToJpeg(75), MediaError);
  // 3600 bytes is the right size for 40 x 30 in RGB24, so the refusal comes from the release and
  // not from the size check.
  EXPECT_THROW(texture->SetPixels(Bytes(40 * 30 * 3)), MediaError);

  // Loading a picture again gives a fresh, readable, uncompressed CPU copy.
  ASSERT_TRUE(texture->LoadImage(PngCodec::Encode(Quadrants(6, 6, PixelFormat::RGB24))));
  EXPECT_TRUE(texture->IsReadable());
  EXPECT_FALSE(texture->IsCompressed());
  EXPECT_EQ(TexturePixel(*texture, 5, 5), QuadColours[3]);
}

TEST(Texture, ListenersMayRemoveThemselvesWhileHearing) {
  // Declared ahead of the lambda, which captures it by reference and reads the id only when
  // called, after the assignment.
  std::uint64_t first = 0;
  int firstHeard = 0, secondHeard = 0;
  first = Texture::AddReleaseListener([&](const Texture&) {
    ++firstHeard;
    Texture::RemoveReleaseListener(first);
  });
  std::uint64_t second = Texture::AddReleaseListener([&](const Texture&) { ++secondHeard; });
  // Both listeners hear this release. The first removes itself during the call, which must not
  // make the second miss its turn; the next release reaches the second alone, giving 1 and 2.
  Texture::Create(2, 2)->ReleaseCpuCopy();
  Texture::Create(2, 2)->ReleaseCpuCopy();
  Texture::RemoveReleaseListener(second);
  EXPECT_EQ(firstHeard, 1);
  EXPECT_EQ(secondHeard, 2);
}

}  // namespace
