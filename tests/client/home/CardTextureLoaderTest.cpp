// The picture loader of the card lists over real JPEG files in a temporary cache directory: a
// picture decoded once is shared, a widget gets only the card it asked for last, a widget that
// died while waiting is skipped, a damaged file leaves the placeholder and is deleted, and a path
// out of the cache directory is never read.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "client/api/records/Card.h"
#include "client/api/records/JsonDecoder.h"
#include "client/cards/CardTextureLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/media/Texture.h"
#include "platform/ui/RawImage.h"
#include "tests/support/TempDirectory.h"

using Corvel::Scripts::Data::Entity::Card;
using Corvel::Scripts::Domain::CardTextureLoader;

namespace {

class CardTextureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Settings::Set("cache_dir", dir.Path().string());
    CardTextureLoader::ResetStatics();
  }
  void TearDown() override {
    engine.reset();
    CardTextureLoader::ResetStatics();
    Platform::Settings::Set("cache_dir", "");
  }
  // A card whose front picture is a real JPEG of the given width in the cache.
  std::shared_ptr<Card> CardWithPicture(const std::string& id, int width) {
    WriteJpeg(dir.Path() / "cards" / "front" / (id + ".jpg"), width);
    return MakeCard(id);
  }
  static void WriteJpeg(const std::filesystem::path& file, int width) {
    auto picture = Platform::Texture::Create(width, width * 910 / 654, Platform::PixelFormat::RGB24);
    std::vector<std::uint8_t> pixels(std::size_t(picture->Width()) * picture->Height() * 3, 90);
    picture->SetPixels(pixels);
    std::filesystem::create_directories(file.parent_path());
    auto jpeg = picture->EncodeToJpeg(80);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  }
  std::shared_ptr<Card> MakeCard(const std::string& id,
                                 const std::string& path = std::string()) {
    const std::string front = path.empty() ? "cards/front/" + id + ".jpg" : path;
    auto decoded = Corvel::Scripts::Data::Decode<Card>(
        R"({"id": ")" + id + R"(", "asset_bundle_path": ")" + front + R"("})");
    EXPECT_TRUE(decoded) << decoded.Error();
    return std::make_shared<Card>(decoded.Value());
  }
  Platform::RawImage* Widget(const char* name) {
    return engine->CreateObject(name)->AddComponent<Platform::RawImage>();
  }
  // The loader decodes on its own thread: the wait is bounded by real time, since a frame with
  // nothing to do is so short that any frame count runs out on a busy machine.
  bool StepUntilIdle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CardTextureLoader::Instance()->PendingCount() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine->Frame();
    }
    return true;
  }

  Corvel::Testing::TempDirectory dir{"texture-loader"};
  std::unique_ptr<Platform::Engine> engine = std::make_unique<Platform::Engine>();
};

TEST_F(CardTextureLoaderTest, APictureIsDecodedOnceAtHalfSizeAndSharedByEveryWidgetOfTheCard) {
  auto card = CardWithPicture("c1", 654);
  auto* a = Widget("a");
  auto* b = Widget("b");
  CardTextureLoader* loader = CardTextureLoader::Instance();
  loader->SetFront(card.get(), a);
  loader->SetFront(card.get(), b);
  EXPECT_EQ(a->Texture(), CardTextureLoader::Placeholder()) << "the placeholder while it decodes";
  EXPECT_EQ(loader->PendingCount(), 1u) << "one decode for both";
  ASSERT_TRUE(StepUntilIdle());
  ASSERT_NE(a->Texture(), CardTextureLoader::Placeholder());
  EXPECT_EQ(a->Texture(), b->Texture());
  EXPECT_EQ(a->Texture()->Width(), 327);
  EXPECT_EQ(a->Texture()->Height(), 455);
  auto* c = Widget("c");
  loader->SetFront(card.get(), c);
  EXPECT_EQ(c->Texture(), a->Texture()) << "decoded already: set at once";
  EXPECT_EQ(loader->PendingCount(), 0u);
}

TEST_F(CardTextureLoaderTest, AWidgetGetsOnlyItsLatestCardAndOneThatDiedIsSkipped) {
  auto first = CardWithPicture("first", 200);
  auto second = CardWithPicture("second", 300);
  auto* reused = Widget("reused");
  auto* dying = Widget("dying");
  CardTextureLoader* loader = CardTextureLoader::Instance();
  loader->SetFront(first.get(), reused);
  loader->SetFront(first.get(), dying);
  loader->SetFront(second.get(), reused);
  Platform::Destroy(dying->Owner());
  ASSERT_TRUE(StepUntilIdle());
  engine->Frame();
  EXPECT_EQ(reused->Texture(), loader->Cached("second"));
  EXPECT_EQ(reused->Texture()->Width(), 150);
  loader->SetFront(nullptr, reused);
  EXPECT_EQ(reused->Texture(), CardTextureLoader::Placeholder()) << "no card: the placeholder";
}

TEST_F(CardTextureLoaderTest, ADamagedMissingOrEscapingPictureLeavesThePlaceholder) {
  auto damaged = MakeCard("damaged");
  std::filesystem::create_directories(dir.Path() / "cards" / "front");
  std::ofstream(dir.Path() / "cards" / "front" / "damaged.jpg") << "not a picture";
  auto missing = MakeCard("missing");
  // A path that leads out of the cache directory: never read.
  auto decoded = Corvel::Scripts::Data::Decode<Card>(
      R"({"id": "escape", "asset_bundle_path": "../)" + dir.Path().filename().string() +
      R"(-x/../)" + dir.Path().filename().string() + R"(/../../etc/passwd"})");
  ASSERT_TRUE(decoded);
  auto escape = std::make_shared<Card>(decoded.Value());
  auto* a = Widget("a");
  auto* b = Widget("b");
  auto* c = Widget("c");
  CardTextureLoader* loader = CardTextureLoader::Instance();
  loader->SetFront(damaged.get(), a);
  loader->SetFront(missing.get(), b);
  loader->SetFront(escape.get(), c);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(a->Texture(), CardTextureLoader::Placeholder());
  EXPECT_EQ(b->Texture(), CardTextureLoader::Placeholder());
  EXPECT_EQ(c->Texture(), CardTextureLoader::Placeholder());
  EXPECT_TRUE(std::filesystem::exists("/etc/passwd")) << "nothing outside is touched";
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "cards" / "front" / "damaged.jpg"));
  EXPECT_EQ(loader->Cached("damaged"), nullptr);
}

// A link inside the cache directory to a real folder outside it: the loader's own check refuses
// the path whatever the folder holds, so a valid picture there is never read and a damaged one
// is never deleted.
TEST_F(CardTextureLoaderTest, APictureReachedThroughALinkOutOfTheCacheIsNeitherReadNorDeleted) {
  Corvel::Testing::TempDirectory outside;
  WriteJpeg(outside.Path() / "valid.jpg", 120);
  std::ofstream(outside.Path() / "damaged.jpg") << "not a picture";
  std::filesystem::create_directory_symlink(outside.Path(), dir.Path() / "link");
  auto valid = MakeCard("valid", "link/valid.jpg");
  auto damaged = MakeCard("damaged", "link/damaged.jpg");
  auto* a = Widget("a");
  auto* b = Widget("b");
  CardTextureLoader* loader = CardTextureLoader::Instance();
  loader->SetFront(valid.get(), a);
  loader->SetFront(damaged.get(), b);
  ASSERT_TRUE(StepUntilIdle());
  engine->Frame();
  EXPECT_EQ(a->Texture(), CardTextureLoader::Placeholder());
  EXPECT_EQ(b->Texture(), CardTextureLoader::Placeholder());
  EXPECT_EQ(loader->Cached("valid"), nullptr) << "the picture outside was read";
  EXPECT_TRUE(std::filesystem::exists(outside.Path() / "damaged.jpg"))
      << "a file outside the cache was deleted";
  EXPECT_TRUE(std::filesystem::exists(outside.Path() / "valid.jpg"));
}

}  // namespace
