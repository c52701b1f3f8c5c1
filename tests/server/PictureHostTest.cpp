// The picture host serves the drawn card pictures and nothing outside its folder.
#include <png.h>
#include <turbojpeg.h>

#include <filesystem>
#include <fstream>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// Fetches pictures from a running server over HTTPS and checks that listed ones have the right
// format and size, and that paths leading elsewhere are refused. The card list of the API supplies
// the valid paths, which lack a leading slash, so the tests add it. The traversal tests first put
// a text file beside the picture folder and links inside it, so that a wrong answer would have
// real content to leak. Targets are sent as written, because escapes and doubled slashes are the
// very thing under test.
class PictureHostTest : public ServerFixture {};

TEST_F(PictureHostTest, FrontsAreJpegAndBacksArePng) {
  auto cards = Api("cards").body["data"];
  int backs = 0;
  // One decoder handle serves all the fronts. Only the JPEG header is parsed, which is enough for
  // format and size.
  tjhandle decoder = tjInitDecompress();
  for (const auto& card : cards) {
    auto front = Get("/" + card["asset_bundle_path"].get<std::string>());
    ASSERT_EQ(front.status, 200) << card["asset_bundle_path"];
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    ASSERT_EQ(
        tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(front.text.data()),
                            front.text.size(), &width, &height, &subsampling, &colourspace),
        0);
    EXPECT_EQ(width, 654);
    EXPECT_EQ(height, 910);
    std::string back = card["back_image_path"];
    // An empty path means that the card has no back picture. It is skipped before the count, so
    // backs counts only cards that name one.
    if (back.empty()) continue;
    ++backs;
    auto picture = Get("/" + back);
    ASSERT_EQ(picture.status, 200);
    png_image image{};
    // libpng needs a zeroed png_image with its version set before the read begins, or it refuses
    // the image.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, picture.text.data(), picture.text.size()));
    EXPECT_EQ(image.width, 654u);
    EXPECT_EQ(image.height, 910u);
    // Beginning a read allocates state that finishing it would release. The pixels are never read
    // here, so it is freed by hand.
    png_image_free(&image);
  }
  tjDestroy(decoder);
  // Both kinds of card must occur, or the loop would leave one branch untried: of 12 cards, 1 to
  // 11 may have a back.
  EXPECT_GT(backs, 0);
  EXPECT_LT(backs, static_cast<int>(cards.size()));

  // The file size answer is the pictures' total in megabytes.
  std::uintmax_t bytes = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(server.DataDir() / "pictures")) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  // A megabyte is 1048576 bytes here, so 1572864 bytes of pictures must be answered as 1.5.
  EXPECT_DOUBLE_EQ(Api("get/filesize").body["data"].get<double>(),
                   static_cast<double>(bytes) / (1024.0 * 1024.0));
}

TEST_F(PictureHostTest, DoubledLeadingSlashStillFindsThePicture) {
  auto path = Api("cards").body["data"][0]["asset_bundle_path"].get<std::string>();
  EXPECT_EQ(Get("//" + path).status, 200);
}

TEST_F(PictureHostTest, DotSegmentsAreRefusedEvenWhenTheyStayInsideTheFolder) {
  auto path = Api("cards").body["data"][0]["asset_bundle_path"].get<std::string>();  // cards/...
  // The substr(6) below drops exactly these six characters, so it depends on this prefix.
  ASSERT_EQ(path.rfind("cards/", 0), 0u) << path;
  // Every variant resolves to an existing picture, as /cards/../cards/a.jpg does, so a 404 shows
  // that the dot segments themselves are refused.
  for (const std::string& inside :
       {"/cards/../" + path, "/cards/%2e%2e/" + path, "/./" + path, "/cards/./" + path.substr(6)}) {
    EXPECT_EQ(Get(inside).status, 404) << inside;
  }
}

class TraversalTest : public PictureHostTest, public testing::WithParamInterface<const char*> {};

TEST_P(TraversalTest, Refused) {
  // Files that must stay private, next to the picture folder.
  std::ofstream(server.DataDir() / "secret.txt") << "secret";
  // With an error_code the link calls report a failure instead of throwing, so a link that exists
  // already does not end the test.
  std::error_code ignored;
  std::filesystem::create_symlink(server.DataDir() / "secret.txt",
                                  server.DataDir() / "pictures" / "link.txt", ignored);
  std::filesystem::create_directory_symlink(server.DataDir() / "tls",
                                            server.DataDir() / "pictures" / "tlsdir", ignored);
  auto answer = Get(GetParam());
  EXPECT_TRUE(answer.status == 404 || answer.status == 400)
      << GetParam() << " gave " << answer.status;
  // The status alone would not reveal a refusal that still carries the file, so the body is
  // searched for the planted text and for the PEM key header.
  EXPECT_EQ(answer.text.find("secret"), std::string::npos);
  EXPECT_EQ(answer.text.find("PRIVATE KEY"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraversalTest,
    testing::Values("/../secret.txt", "/cards/../../secret.txt", "/%2e%2e/secret.txt",
                    "/%2E%2E%2Fsecret.txt", "/cards/%2e%2e/%2e%2e/tls/server-key.pem",
                    "/..%2f..%2ftls%2fserver-key.pem", "/%252e%252e/secret.txt", "/..\\secret.txt",
                    "/%2Fetc%2Fpasswd", "//etc/passwd", "/link.txt", "/tlsdir/server-key.pem",
                    "/cards/front/%00.jpg", "/cards/./front", "/cards", "/"));

}  // namespace
}  // namespace Corvel::Server::Testing
