// Cache files replaced whole through a temporary file: the content is swapped in one step and a
// failed write leaves neither a partial target nor a temporary file.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/os/CacheFile.h"

namespace fs = std::filesystem;

namespace {

class CacheFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvel-cachefile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path dir;
};

TEST_F(CacheFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  const fs::path file = dir / "picture.jpg";
  Platform::CacheFile::Replace(file.string(), std::string(100000, 'a'));
  Platform::CacheFile::Replace(file.string(), "short");
  EXPECT_EQ(Read(file), "short");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CacheFileTest, AFailureNamesTheFileAndLeavesNothingBehind) {
  // The target's name is taken by a directory: the rename fails after every byte was written.
  fs::create_directory(dir / "taken");
  fs::create_directory(dir / "taken" / "inner");
  try {
    Platform::CacheFile::Replace((dir / "taken").string(), "bytes");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr((dir / "taken").string()));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_THROW(Platform::CacheFile::Replace((dir / "missing/x.jpg").string(), "b"),
               std::runtime_error);
}

}  // namespace
