/*
 * Runs the cache-clearing screen over real files in the fixture's temporary directory, one engine
 * frame at a time, and checks which files remain and when the login screen is requested. The frame
 * tests share a rhythm: files are touched, the scene is loaded, one Frame() takes the listing, and
 * later frames delete. The frame counts hold only while those steps stay in that order. The last
 * test needs no engine and puts plain path strings to the removal rule.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "FrameTestSupport.h"
#include "client/frame/CacheClearInitializer.h"

using namespace FrameTest;
using Corvel::Application::CacheClearInitializer;
namespace fs = std::filesystem;

namespace {
// Parent directories come first because an output stream does not create them. The stream is a
// temporary, so the file is closed and on disk when the statement ends.
void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}
}  // namespace

TEST_F(ClientFrameTest, CacheClearDeletesPicturesOnePerFrameAndKeepsPreferences) {
  Touch(cacheDir / "Corvel.Corvel.sd.json");
  Touch(cacheDir / "cards/sub/a.png");
  Touch(cacheDir / "README");
  Touch(cacheDir / "data.JSON");    // the test is case-sensitive: removed
  Touch(cacheDir / "log.jsonl");    // merely contains "json": kept
  Touch(cacheDir / "cfg.xmlx");     // kept
  Touch(cacheDir / "empty/.keep");  // extension ".keep": removed, the folder stays

  engine->LoadScene("cache_clear", Platform::LoadSceneMode::Replace);
  engine->Frame();  // listing (in Awake)
  std::uint64_t listedAt = engine->FrameCount();
  std::uint64_t loginRequestedAt = 0;
  for (int i = 0; i < 10 && !loginRequestedAt; ++i) {
    engine->Frame();
    for (Platform::Scene* s : engine->Scenes()) {
      if (s->Name() == "login" && !loginRequestedAt) loginRequestedAt = engine->FrameCount();
    }
  }
  // If login never appears within the ten frames, loginRequestedAt is still 0 and the unsigned
  // difference wraps to a huge value, so the check fails then too.
  EXPECT_EQ(loginRequestedAt - listedAt, 4u);  // three deletions, then the load request
  EXPECT_TRUE(fs::exists(cacheDir / "Corvel.Corvel.sd.json"));
  EXPECT_TRUE(fs::exists(cacheDir / "README"));
  EXPECT_TRUE(fs::exists(cacheDir / "log.jsonl"));
  EXPECT_TRUE(fs::exists(cacheDir / "cfg.xmlx"));
  EXPECT_FALSE(fs::exists(cacheDir / "cards/sub/a.png"));
  EXPECT_FALSE(fs::exists(cacheDir / "data.JSON"));
  EXPECT_FALSE(fs::exists(cacheDir / "empty/.keep"));
  EXPECT_TRUE(fs::is_directory(cacheDir / "cards/sub"));
  // A requested scene already appears in Scenes(), but the replacement takes effect a frame later,
  // so this frame must run before login can be the sole loaded scene.
  engine->Frame();
  EXPECT_EQ(engine->LoadedSceneNames(), std::vector<std::string>{"login"});
}

TEST_F(ClientFrameTest, CacheClearOfTheExampleLoadsLoginTwoFramesAfterTheListing) {
  Touch(cacheDir / "Corvel.Corvel.sd.json");
  Touch(cacheDir / "pics/a.png");
  Touch(cacheDir / "README");
  engine->LoadScene("cache_clear", Platform::LoadSceneMode::Replace);
  engine->Frame();
  engine->RunFrames(2);  // filter + delete a.png; then the load request
  bool requested = false;
  for (Platform::Scene* s : engine->Scenes()) requested |= s->Name() == "login";
  EXPECT_TRUE(requested);
  EXPECT_FALSE(fs::exists(cacheDir / "pics/a.png"));
}

TEST_F(ClientFrameTest, CacheClearGoesOnWhenAFileVanishedOrCannotBeDeleted) {
  Touch(cacheDir / "a.png");
  Touch(cacheDir / "b.png");
  Touch(cacheDir / "locked/c.png");
  engine->LoadScene("cache_clear", Platform::LoadSceneMode::Replace);
  engine->Frame();
  fs::remove(cacheDir / "a.png");  // gone before its turn
  // Replace c.png by a non-empty directory of the same name: deleting it fails.
  fs::remove(cacheDir / "locked/c.png");
  // Touch makes c.png a directory on the way to "inner"; a plain remove refuses a directory that
  // has content.
  Touch(cacheDir / "locked/c.png/inner");
  // Three files were listed. At one per frame, with a frame for the request and one for the
  // replacement, five frames are needed and one is spare.
  engine->RunFrames(6);
  EXPECT_EQ(engine->LoadedSceneNames(), std::vector<std::string>{"login"});
  EXPECT_FALSE(fs::exists(cacheDir / "b.png"));
  EXPECT_TRUE(Logged(Platform::LogKind::Warning, "could not delete"));
}

TEST_F(ClientFrameTest, CacheClearWithAnUnusableCacheDirectoryStillReachesLogin) {
  // A file where the directory should be: the cache directory cannot be made.
  Touch(cacheDir / "taken");
  // The setting outlives this test, but SetUp writes it again before the next one.
  Platform::Settings::Set("cache_dir", (cacheDir / "taken").string());
  engine->LoadScene("cache_clear", Platform::LoadSceneMode::Replace);
  engine->Frame();       // listing
  engine->RunFrames(2);  // nothing to filter or delete; the title screen takes effect
  EXPECT_EQ(engine->LoadedSceneNames(), std::vector<std::string>{"login"});
  EXPECT_TRUE(Logged(Platform::LogKind::Warning, "cache clear: nothing deleted"));
}

TEST(CacheClearRule, ExtensionsAsThePlatformReportsThem) {
  struct Case {
    const char* path;
    bool removable;
  };
  // The last dot decides: "a.tar.gz" counts as ".gz" and goes, while "Corvel.Corvel.sd.json"
  // counts as ".json" and stays. A name without a dot, or with nothing after it, is kept.
  for (Case c : {Case{"/c/a.png", true}, Case{"/c/README", false}, Case{"/c/x.json", false},
                 Case{"/c/x.JSON", true}, Case{"/c/x.jsonl", false}, Case{"/c/x.yaml", false},
                 Case{"/c/x.yml", false}, Case{"/c/x.xml", false}, Case{"/c/a.tar.gz", true},
                 Case{"/c/trailing.", false}, Case{"/c/Corvel.Corvel.sd.json", false}}) {
    EXPECT_EQ(CacheClearInitializer::IsRemovable(c.path), c.removable) << c.path;
  }
}
