#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/os/AppIdentity.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CacheDirectory.h"
#include "platform/os/Sha256.h"
#include "platform/os/Uuid.h"

namespace {

namespace fs = std::filesystem;

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvel-os-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    fs::remove_all(dir);
    Platform::Settings::Set("cache_dir", "");
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path dir;
};

TEST(Uuid, Version4TextFormAndNoRepeats) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = Platform::Uuid::NewV4();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, TextOfKnownBytes) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(Platform::Uuid::ToText(bytes), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(Sha256, PublishedVectorsInBothCases) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    const auto digest = Platform::Sha256::Digest(c.message);
    EXPECT_EQ(Platform::Sha256::Hex(digest, false), c.digest);
    std::string upper = c.digest;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Platform::Sha256::Hex(digest, true), upper);
  }
}

TEST(AppIdentity, DefaultsAndSettings) {
  Platform::Settings::Set("company_name", "");
  Platform::AppIdentity::SetCompanyName("Acme");
  Platform::AppIdentity::SetProductName("Cards");
  EXPECT_EQ(Platform::AppIdentity::CompanyName(), "Acme");
  EXPECT_EQ(Platform::AppIdentity::ProductName(), "Cards");
  Platform::Settings::Clear();
  EXPECT_EQ(Platform::AppIdentity::CompanyName(), "Corvel");
  EXPECT_EQ(Platform::AppIdentity::ProductName(), "Corvel");
}

TEST_F(TempDirTest, AtomicWriteReplacesTheWholeFileAndLeavesNothingElse) {
  const fs::path file = dir / "prefs.json";
  Platform::AtomicFile::Write(file, std::string(100000, 'x'));
  Platform::AtomicFile::Write(file, "short");
  EXPECT_EQ(Read(file), "short");
  EXPECT_EQ(Platform::AtomicFile::ReadAll(file), "short");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TempDirTest, AtomicWriteFailuresNameTheFileAndTouchNothing) {
  const fs::path missingDir = dir / "missing" / "prefs.json";
  try {
    Platform::AtomicFile::Write(missingDir, "x");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missingDir.string()), std::string::npos) << e.what();
  }
  // The target is a directory: the rename fails and the temporary file is removed.
  fs::create_directory(dir / "taken");
  EXPECT_THROW(Platform::AtomicFile::Write(dir / "taken", "x"), std::runtime_error);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_THROW(Platform::AtomicFile::ReadAll(dir / "absent"), std::runtime_error);
}

TEST_F(TempDirTest, CacheDirectoryComesFromTheSettingAndIsCreated) {
  const fs::path wanted = dir / "a" / "b";
  Platform::Settings::Set("cache_dir", wanted.string() + "/");
  EXPECT_EQ(Platform::CacheDirectory::Path(), wanted.string());
  EXPECT_TRUE(fs::is_directory(wanted));

  std::ofstream(dir / "file") << "x";
  Platform::Settings::Set("cache_dir", (dir / "file").string());
  try {
    Platform::CacheDirectory::Path();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("--cache-dir"), std::string::npos) << e.what();
  }
}

TEST_F(TempDirTest, CacheDirectoryDefaultsToTheXdgCache) {
  const char* saved = std::getenv("XDG_CACHE_HOME");
  const std::string savedValue = saved ? saved : "";
  ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  Platform::Settings::Set("cache_dir", "");
  EXPECT_EQ(Platform::CacheDirectory::Path(), (dir / "corvel").string());
  EXPECT_TRUE(fs::is_directory(dir / "corvel"));
  if (saved) {
    ::setenv("XDG_CACHE_HOME", savedValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
}

// No XDG cache directory and no home: the fallback in the temporary directory, which is this
// test's own directory through TMPDIR.
class FallbackCacheDirTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* name : {"XDG_CACHE_HOME", "HOME", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("TMPDIR", dir.c_str(), 1);
    Platform::Settings::Set("cache_dir", "");
    fallback = dir / ("corvel-cache-" + std::to_string(::geteuid()));
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    TempDirTest::TearDown();
  }
  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  fs::path fallback;
};

TEST_F(FallbackCacheDirTest, IsPerUserAndCreatedPrivate) {
  EXPECT_EQ(Platform::CacheDirectory::DefaultPath(), fallback.string());
  const mode_t umask = ::umask(0);  // 0700 must not depend on the umask
  const std::string path = Platform::CacheDirectory::Path();
  ::umask(umask);
  EXPECT_EQ(path, fallback.string());
  EXPECT_TRUE(fs::is_directory(fallback));
  EXPECT_EQ(Mode(fallback), 0700u);
}

struct PlantedCase {
  const char* what;
  std::function<void(const fs::path& fallback, const fs::path& dir)> plant;
  const char* refusal;  // nullptr: accepted
};

TEST_F(FallbackCacheDirTest, OneThatIsNotAPrivateDirectoryOfThisUserIsRefusedOrMadePrivate) {
  const bool root = ::geteuid() == 0;
  const std::vector<PlantedCase> cases = {
      {"own, open to all",
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms::all);
       },
       nullptr},
      {"another user's",
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         ASSERT_EQ(::chown(f.c_str(), 4242, 4242), 0);
       },
       "belongs to another user (uid 4242)"},
      {"a symbolic link to an own directory",
       [](const fs::path& f, const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         fs::create_directory_symlink(d / "elsewhere", f);
       },
       "not a directory"},
      {"a file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "x"; },
       "not a directory"},
  };
  for (const PlantedCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!root && std::string(c.what) == "another user's") continue;  // only root can chown
    fs::remove_all(fallback);
    fs::remove_all(dir / "elsewhere");
    c.plant(fallback, dir);
    if (c.refusal == nullptr) {
      EXPECT_EQ(Platform::CacheDirectory::Path(), fallback.string());
      EXPECT_EQ(Mode(fallback), 0700u);
      continue;
    }
    try {
      Platform::CacheDirectory::Path();
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(c.refusal));
      EXPECT_THAT(e.what(), testing::HasSubstr("--cache-dir"));
    }
  }
}

}  // namespace
