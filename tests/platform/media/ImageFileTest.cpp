/*
 * Runs ImageFile against real files in a directory made for each test. Bytes from the codecs or
 * from Garbage are written to disk and come back through ReadAllBytes, LoadInto or LoadTexture.
 * Failures have to arrive as MediaError, and ErrorOf returns their text so that a test can look
 * for the path and the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestImages.h"
#include "platform/media/ImageFile.h"
#include "platform/media/JpegCodec.h"
#include "platform/media/MediaError.h"
#include "platform/media/PngCodec.h"

using namespace Platform;
using namespace MediaTest;

namespace {

class ImageFileTest : public testing::Test {
 protected:
  // Named after the running test, so tests do not share files; the destructor deletes the
  // directory.
  TempDirectory dir{TestName()};

  // The MediaError text of `call`, or a test failure when it did not throw.
  template <typename Call>
  std::string ErrorOf(Call call) {
    // Another exception type is not caught here and fails the test through the framework. The
    // empty string returned when nothing was thrown makes the caller's text checks fail as well.
    try {
      call();
    } catch (const MediaError& e) {
      return e.what();
    }
    ADD_FAILURE() << "no MediaError";
    return {};
  }
};

TEST_F(ImageFileTest, ReadsEveryByteOfLargeAndEmptyFiles) {
  Bytes big = Garbage(300 * 1024 + 7);  // several read chunks and a partial one
  WriteBytes(dir.File("big.bin"), big);
  EXPECT_EQ(ImageFile::ReadAllBytes(dir.File("big.bin")), big);
  WriteBytes(dir.File("empty.bin"), {});
  EXPECT_TRUE(ImageFile::ReadAllBytes(dir.File("empty.bin")).empty());
}

TEST_F(ImageFileTest, ReadErrorsNameThePathAndTheReason) {
  const std::string missing = dir.File("cards/missing.jpg");
  std::string error = ErrorOf([&] { ImageFile::ReadAllBytes(missing); });
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  // This path exists but is no regular file, so it covers a different failure than the missing
  // one.
  const std::string directory = dir.path.string();
  error = ErrorOf([&] { ImageFile::ReadAllBytes(directory); });
  EXPECT_NE(error.find(directory), std::string::npos) << error;
  EXPECT_NE(error.find("directory"), std::string::npos) << error;
}

TEST_F(ImageFileTest, LoadsJpegAndPngFilesAtTheirOwnSize) {
  WriteBytes(dir.File("front.jpg"), JpegCodec::Encode(Quadrants(50, 70, PixelFormat::RGB24), 75));
  WriteBytes(dir.File("back.png"), PngCodec::Encode(Quadrants(30, 20, PixelFormat::RGBA32)));

  // Created at 654x910 on purpose: LoadInto must bring the texture to the 50x70 of the file.
  auto front = Texture::Create(654, 910, PixelFormat::RGB24);
  ImageFile::LoadInto(*front, dir.File("front.jpg"));
  EXPECT_EQ(front->Width(), 50);
  EXPECT_EQ(front->Height(), 70);
  EXPECT_EQ(front->Format(), PixelFormat::RGB24);

  auto back = ImageFile::LoadTexture(dir.File("back.png"));
  EXPECT_EQ(back->Width(), 30);
  EXPECT_EQ(back->Height(), 20);
  EXPECT_EQ(back->Format(), PixelFormat::RGBA32);
  // x 20 is past the middle at 15 and y 5 is above the middle at 10, so this is the top-right
  // quadrant, index 1, with its alpha of 128.
  EXPECT_EQ(PixelAt(back->Pixels().data(), 30, PixelFormat::RGBA32, 20, 5), QuadColours[1]);
}

TEST_F(ImageFileTest, UndecodableFilesNameThePathAndLeaveTheTextureAlone) {
  Bytes jpeg = JpegCodec::Encode(Quadrants(50, 70, PixelFormat::RGB24), 75);
  // Half a stream still begins like a JPEG, while the empty file has nothing to recognise; both
  // must give the same kind of error.
  WriteBytes(dir.File("cut.jpg"), Truncated(jpeg, jpeg.size() / 2));
  WriteBytes(dir.File("empty.jpg"), {});

  auto texture = Texture::Create(654, 910, PixelFormat::RGB24);
  // The revision is compared too, because an unchanged width alone would not reveal that the
  // texture had been touched.
  const std::uint64_t revision = texture->Revision();
  for (const char* name : {"cut.jpg", "empty.jpg"}) {
    const std::string path = dir.File(name);
    std::string error = ErrorOf([&] { ImageFile::LoadInto(*texture, path); });
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("could not be decoded"), std::string::npos) << error;
    EXPECT_EQ(texture->Width(), 654);
    EXPECT_EQ(texture->Revision(), revision);
  }
  EXPECT_THROW(ImageFile::LoadTexture(dir.File("absent.png")), MediaError);
}

}  // namespace
