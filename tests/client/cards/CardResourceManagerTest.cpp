// The card picture cache on real files in a temporary cache directory: where pictures go, what
// counts as cached, textures from cached files, and card paths that try to leave the directory.
// Nothing here reaches a server (the image host is a closed port).
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/cards/CardPlaceholder.h"
#include "tests/client/cards/CardsTestSupport.h"

using Corvel::Scripts::Domain::CardPlaceholder;
using Corvel::Scripts::Domain::CardResourceManager;
using Quivo::Core::Network::Image::NetworkImageManager;
namespace fs = std::filesystem;

namespace CardsTest {
namespace {

// Each test writes picture files below a temporary cache directory, hands a card naming them to
// the static CardResourceManager, and checks what comes back: a path, a texture, a queue count, or
// a file that is still there or gone. The manager's queue and the captured log outlive a single
// call, so loops over several cases either reset them or keep a running total. Loading and
// queueing are checked together, because a picture that fails to load must be queued by the next
// preparation. PathEscapeTest adds a folder beside the cache, and a link to it, for paths that
// resolve elsewhere.
class CardResourceManagerTest : public CardsFixture {
 protected:
  // The pixels of the next texture whose CPU copy is released (front textures release theirs
  // before LoadTexture returns).
  Bytes LoadFrontPixels(const Corvel::Scripts::Data::Entity::ICard& card,
                        std::shared_ptr<Platform::Texture>* out = nullptr) {
    // The listener writes into this local by reference and overwrites it at each release, so the
    // pixels of the last texture released during the load are what is returned. If nothing is
    // released the result is empty.
    Bytes seen;
    auto id = Platform::Texture::AddReleaseListener([&](const Platform::Texture& t) {
      auto p = t.Pixels();
      seen.assign(p.begin(), p.end());
    });
    auto texture = CardResourceManager::LoadTexture(card);
    // Removed before returning, since the lambda refers to a local that is about to go.
    Platform::Texture::RemoveReleaseListener(id);
    if (out) *out = texture;
    return seen;
  }
};

TEST_F(CardResourceManagerTest, LocalPathsLieInsideTheCacheDirectoryWhateverTheLeadingSlashes) {
  struct Case {
    const char* cardPath;
    const char* local;
  };
  // The expected local paths carry no leading slash because std::filesystem drops the left side
  // when the right side is absolute: cacheDir / "/cards/front/a.jpg" would be just
  // "/cards/front/a.jpg".
  const Case cases[] = {
      {"cards/front/a.jpg", "cards/front/a.jpg"},
      {"/cards/front/a.jpg", "cards/front/a.jpg"},
      {"//a.jpg", "a.jpg"},
  };
  // A trailing "/" on the configured directory makes no double separator.
  Platform::Settings::Set("cache_dir", cacheDir.string() + "/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cardPath);
    TestCard card("c", c.cardPath, c.cardPath);
    EXPECT_EQ(CardResourceManager::GetLocalCachePath(card), (cacheDir / c.local).string());
    EXPECT_EQ(CardResourceManager::GetBackLocalCachePath(card), (cacheDir / c.local).string());
  }
}

TEST_F(CardResourceManagerTest, WhatCountsAsCachedAndWhatIsQueued) {
  struct Case {
    const char* label;
    bool frontFile;
    const char* backPath;
    bool backFile;
    bool cached;
  };
  const Case cases[] = {
      {"front only, cached", true, "", false, true},
      {"front only, missing", false, "", false, false},
      {"front cached, back missing", true, "b/x.png", false, false},
      {"front missing, back cached", false, "b/x.png", true, false},
      {"both cached", true, "b/x.png", true, true},
  };
  // A running total, as the queue is not reset between rows: it goes 0, 1, 2, 3, 3, since the
  // three rows in the middle each lack a picture.
  int expectedQueue = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Files of the previous row would otherwise make this one look cached.
    fs::remove_all(cacheDir / "f");
    fs::remove_all(cacheDir / "b");
    if (c.frontFile) WriteFile(cacheDir / "f/x.jpg", JpegBytes(8, 8));
    if (c.backFile) WriteFile(cacheDir / "b/x.png", JpegBytes(8, 8));
    auto card = MakeCard(c.label, "f/x.jpg", c.backPath);
    EXPECT_EQ(CardResourceManager::HasBackImage(*card), std::string(c.backPath) != "");
    EXPECT_EQ(CardResourceManager::ExistsLocalFrontImage(*card), c.frontFile);
    EXPECT_EQ(CardResourceManager::ExistsLocalImage(*card), c.cached);
    // One call adds at most one entry, whether the front or the back is the missing picture.
    CardResourceManager::CardPreparationInitialize(card);
    if (!c.cached) ++expectedQueue;
    EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), expectedQueue);
  }
}

TEST_F(CardResourceManagerTest, ACardQueuedTwiceIsInTheQueueTwice) {
  auto card = MakeCard("c", "f/x.jpg");
  CardResourceManager::CardPreparationInitialize(card);
  // Nothing was saved in between, so the second call finds the front still missing and adds the
  // same card again.
  CardResourceManager::CardPreparationInitialize(card);
  EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), 2);
}

TEST_F(CardResourceManagerTest, WithAnEmptyQueueTheDownloadRoutineEndsAndNeverCallsBack) {
  int calls = 0;
  CardResourceManager::StartDownloadOperation([&] { ++calls; });
  // That a callback never comes can only be shown by giving it time, here 120 frames.
  Steps(120);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(CardResourceManager::GetWaitingDownloadCount(), 0);
}

TEST_F(CardResourceManagerTest,
       AFrontPictureThatCannotBeShownGivesThePlaceholderAndIsFetchedAgain) {
  // Half of a valid JPEG still starts like one, so its first bytes do not give it away. It is made
  // 654x910, the size expected of the placeholder below, so only the pixel comparison can tell a
  // half-decoded picture from the placeholder.
  Bytes truncated = JpegBytes(654, 910);
  truncated.resize(truncated.size() / 2);
  struct Case {
    const char* label;
    bool write;
    Bytes bytes;
  };
  // Both "missing" and "empty" have no bytes; the write flag separates no file from a file of
  // length zero.
  const Case cases[] = {
      {"missing", false, {}},
      {"not a picture", true, Bytes{'<', 'h', 't', 'm', 'l', '>'}},
      {"empty", true, {}},
      {"truncated JPEG", true, truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = cacheDir / "cards/front/x.jpg";
    fs::remove(file);
    if (c.write) WriteFile(file, c.bytes);
    TestCard card("x", "cards/front/x.jpg", "");
    std::shared_ptr<Platform::Texture> texture;
    Bytes pixels = LoadFrontPixels(card, &texture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 654);
    EXPECT_EQ(texture->Height(), 910);
    EXPECT_TRUE(pixels == CardPlaceholder::Pixels());
    // The unusable file is deleted by the load itself. Left in place it would go on counting as
    // cached, and the preparation below would not queue the card.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(Logged(Platform::LogKind::Warning, "cannot be shown"));
    // The next preparation queues the card again.
    CardResourceManager::ResetForTests();
    CardResourceManager::CardPreparationInitialize(MakeCard("x", "cards/front/x.jpg"));
    // The count is 1 in every round because the reset just above starts each one with an empty
    // queue.
    EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), 1);
  }
}

TEST_F(CardResourceManagerTest, ACachedFrontBecomesACompressedTextureOfThePictureAndASprite) {
  WriteFile(cacheDir / "cards/front/x.jpg", JpegBytes(300, 420));
  TestCard card("x", "cards/front/x.jpg", "");
  std::shared_ptr<Platform::Texture> texture;
  Bytes pixels = LoadFrontPixels(card, &texture);
  EXPECT_EQ(texture->Width(), 300);
  EXPECT_EQ(texture->Height(), 420);
  EXPECT_EQ(texture->Format(), Platform::PixelFormat::RGB24);
  EXPECT_TRUE(texture->IsCompressed());
  EXPECT_FALSE(texture->IsReadable());
  // 300 x 420 x 3 = 378,000 bytes: the copy that is released holds plain RGB pixels, although the
  // texture itself reports being compressed.
  EXPECT_EQ(pixels.size(), 300u * 420u * 3u);
  // Only a picture that cannot be shown is deleted; a good one stays for the next load.
  EXPECT_TRUE(fs::exists(cacheDir / "cards/front/x.jpg"));

  // The sprite covers the whole picture and has its pivot in the centre.
  auto sprite = CardResourceManager::LoadSprite(card);
  EXPECT_EQ(sprite->Rect().x, 0);
  EXPECT_EQ(sprite->Rect().y, 0);
  EXPECT_EQ(sprite->Rect().w, 300);
  EXPECT_EQ(sprite->Rect().h, 420);
  EXPECT_FLOAT_EQ(sprite->Pivot().x, 0.5f);
  EXPECT_FLOAT_EQ(sprite->Pivot().y, 0.5f);
}

TEST_F(CardResourceManagerTest, BackTextures) {
  // No back picture: none, and nothing is fetched.
  TestCard plain("p", "f/p.jpg", "");
  // The second argument is the widget that would receive a picture fetched later; here there is
  // none.
  EXPECT_EQ(CardResourceManager::LoadBackTexture(plain, {}), nullptr);
  EXPECT_EQ(NetworkImageManager::Instance()->QueuedCount(), 0u);
  // A cached back picture (a PNG file here): a readable RGBA texture of the picture's size.
  WriteFile(cacheDir / "b/x.png", PngBytes(200, 280));
  // The front f/x.jpg is not on disk, which does not matter to loading the back.
  TestCard card("x", "f/x.jpg", "b/x.png");
  auto texture = CardResourceManager::LoadBackTexture(card, {});
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 200);
  EXPECT_EQ(texture->Height(), 280);
  EXPECT_EQ(texture->Format(), Platform::PixelFormat::RGBA32);
  EXPECT_TRUE(texture->IsReadable());
  EXPECT_EQ(NetworkImageManager::Instance()->QueuedCount(), 0u);
}

// Card paths come from the server; any that resolves outside the cache directory is refused.
class PathEscapeTest : public CardResourceManagerTest {
 protected:
  void SetUp() override {
    // Must come first: it creates root and cacheDir, which the lines below build on.
    CardResourceManagerTest::SetUp();
    outside = root / "outside";
    // The folder is a sibling of the cache, so "../outside/secret.jpg" really reaches it, and it
    // lies under root, so TearDown removes it too.
    WriteFile(outside / "secret.jpg", JpegBytes(40, 40));
    // Paths through this link contain no "..", so checking the text of a path is not enough to
    // refuse them.
    fs::create_directory_symlink(outside, cacheDir / "link");
  }
  fs::path outside;
};

TEST_F(PathEscapeTest, IsRefusedForReadingFetchingAndWriting) {
  // For example, "cards/../../outside/secret.jpg" goes down into cards, back to the cache, up to
  // root and into outside. The last path names a file and folder that do not exist yet, so the
  // link has to be followed even when the end of the path is missing.
  const char* escapes[] = {
      "../outside/secret.jpg", "cards/../../outside/secret.jpg", "/../outside/secret.jpg",
      "link/secret.jpg",       "link/new/fetched.jpg",
  };
  const Bytes before = ReadFile(outside / "secret.jpg");
  for (const char* path : escapes) {
    SCOPED_TRACE(path);
    // Cleared so that the error expected below must come from this path and not from the one
    // before.
    lines.clear();
    CardResourceManager::ResetForTests();
    Platform::Settings::Set("cache_dir", cacheDir.string());
    auto card = MakeCard("evil", path, path);

    // Four of the five paths lead to a file that does exist, so false here means refused and not
    // merely absent.
    EXPECT_FALSE(CardResourceManager::ExistsLocalFrontImage(*card));
    EXPECT_FALSE(CardResourceManager::ExistsLocalBackImage(*card));
    // Reading: the placeholder, and the file outside stays as it was.
    EXPECT_TRUE(LoadFrontPixels(*card) == CardPlaceholder::Pixels());
    // A refused back gives no texture at all, unlike a damaged one, which gives the placeholder.
    EXPECT_EQ(CardResourceManager::LoadBackTexture(*card, {}), nullptr);
    EXPECT_EQ(NetworkImageManager::Instance()->QueuedCount(), 0u);
    EXPECT_TRUE(Logged(Platform::LogKind::Error, "leads outside the cache directory"));

    // Fetching: a refused picture is not counted as missing (the download question would come
    // back at every start), so nothing is queued or fetched.
    CardResourceManager::CardPreparationInitialize(card);
    EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), 0);
    EXPECT_EQ(NetworkImageManager::Instance()->QueuedCount(), 0u);

    // Had "link/new/fetched.jpg" been written, new/fetched.jpg would show up in this list.
    EXPECT_EQ(FilesBelow(outside), std::vector<std::string>{"secret.jpg"});
    EXPECT_TRUE(ReadFile(outside / "secret.jpg") == before);
  }
}

// The cache directory itself is no picture: a path that resolves to it is refused like one that
// leaves it, never counted as cached and never read (nor removed as a damaged file).
TEST_F(PathEscapeTest, APathThatResolvesToTheCacheDirectoryItselfIsRefused) {
  // Also creates the cards folder, so that "cards/.." resolves through a real directory.
  WriteFile(cacheDir / "cards/keep.jpg", JpegBytes(8, 8));
  for (const char* path : {"cards/..", ".", "./", "cards/./.."}) {
    SCOPED_TRACE(path);
    lines.clear();
    CardResourceManager::ResetForTests();
    auto card = MakeCard("dir", path, path);
    // A directory exists as far as the file system is concerned, so a bare existence check would
    // take it for a cached picture.
    EXPECT_FALSE(CardResourceManager::ExistsLocalFrontImage(*card));
    EXPECT_FALSE(CardResourceManager::ExistsLocalBackImage(*card));
    EXPECT_FALSE(CardResourceManager::ExistsLocalImage(*card));
    EXPECT_TRUE(LoadFrontPixels(*card) == CardPlaceholder::Pixels());
    EXPECT_EQ(CardResourceManager::LoadBackTexture(*card, {}), nullptr);
    EXPECT_TRUE(Logged(Platform::LogKind::Error, "leads outside the cache directory"));
    // This warning goes with the handling of damaged files, which deletes them; its absence shows
    // that the refusal came earlier.
    EXPECT_FALSE(Logged(Platform::LogKind::Warning, "cannot be shown"));
    EXPECT_TRUE(fs::is_directory(cacheDir));
    EXPECT_EQ(NetworkImageManager::Instance()->QueuedCount(), 0u);
  }
}

// Pictures that cannot be fetched are not missing: no path, or a refused one.
TEST_F(PathEscapeTest, PicturesWithoutAPathOrWithARefusedOneAreNotQueued) {
  WriteFile(cacheDir / "f/x.jpg", JpegBytes(8, 8));
  struct Case {
    const char* front;
    const char* back;
    bool queued;
  };
  // A card is queued when at least one of its pictures is both fetchable and missing. In the third
  // row the front is cached and the back refused, which leaves nothing to fetch; in the last the
  // back is refused but the missing front is enough.
  const Case cases[] = {
      {"", "", false},
      {"../outside/secret.jpg", "", false},
      {"f/x.jpg", "link/secret.jpg", false},
      {"", "b/missing.png", true},
      {"../outside/secret.jpg", "b/missing.png", true},
      {"f/missing.jpg", "..", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.front) + " | " + c.back);
    CardResourceManager::ResetForTests();
    CardResourceManager::CardPreparationInitialize(MakeCard("c", c.front, c.back));
    EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), c.queued ? 1 : 0);
  }
}

TEST_F(CardResourceManagerTest, ADamagedCachedBackShowsThePlaceholderAndIsFetchedAgain) {
  // The front is good, so the entry queued at the end can only be due to the back.
  WriteFile(cacheDir / "f/x.jpg", JpegBytes(8, 8));
  WriteFile(cacheDir / "b/x.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  auto card = MakeCard("x", "f/x.jpg", "b/x.png");
  std::shared_ptr<Platform::Texture> texture;
  ASSERT_NO_THROW(texture = CardResourceManager::LoadBackTexture(*card, {}));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), CardPlaceholder::Width);
  EXPECT_EQ(texture->Height(), CardPlaceholder::Height);
  EXPECT_FALSE(fs::exists(cacheDir / "b/x.png"));
  EXPECT_TRUE(Logged(Platform::LogKind::Warning, "back picture of card x cannot be shown"));
  // Loading only removes the damaged file; fetching it again is left to the next preparation.
  EXPECT_EQ(NetworkImageManager::Instance()->QueuedCount(), 0u);
  CardResourceManager::CardPreparationInitialize(card);
  EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), 1);
}

TEST_F(PathEscapeTest, APathWhoseDotDotStaysInsideIsAccepted) {
  WriteFile(cacheDir / "cards/x.jpg", JpegBytes(16, 16));
  // The folder has to exist, because the system looks up "sub" before it applies the "..".
  fs::create_directories(cacheDir / "cards/sub");
  auto card = MakeCard("ok", "cards/sub/../x.jpg");
  EXPECT_TRUE(CardResourceManager::ExistsLocalFrontImage(*card));
  std::shared_ptr<Platform::Texture> texture;
  LoadFrontPixels(*card, &texture);
  // 16 is the width of the cached picture, so the placeholder was not shown instead.
  EXPECT_EQ(texture->Width(), 16);
  EXPECT_FALSE(Logged(Platform::LogKind::Error, "outside"));
}

}  // namespace
}  // namespace CardsTest
