// A fresh data directory is owner-only, whatever the umask: the folder 0700, the database and
// its side files and the server key 0600.
#include <sys/stat.h>

#include "ServerFixture.h"
#include "server/PrivateFiles.h"

namespace Corvel::Server::Testing {
namespace {

unsigned ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(PrivateFilesTest, FreshDataDirectoryIsOwnerOnlyUnderUmask022) {
  UmaskScope mask(022);
  auto root = MakeTempDirectory("corvel-modes");
  auto data = root / "nested" / "data";
  {
    TestServer server;
    server.Start(data);
    // Some writes, so that the write-ahead log and the shared-memory file exist.
    std::string token = NewToken();
    server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + token);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data / "tls"), 0700u);
    for (const char* file : {"corvel.sqlite3", "corvel.sqlite3-wal", "corvel.sqlite3-shm"}) {
      if (TestDatabase::UsesPostgres()) break;  // the database is not in the data directory
      ASSERT_TRUE(std::filesystem::exists(data / file)) << file;
      EXPECT_EQ(ModeOf(data / file), 0600u) << file;
    }
    EXPECT_EQ(ModeOf(data / "tls" / "server-key.pem"), 0600u);
    EXPECT_EQ(ModeOf(data / "tls" / "ca.pem"), 0644u);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(data / "tls"))
      EXPECT_EQ(entry.path().extension(), ".pem") << entry.path();
    server.Stop();
  }
  std::filesystem::remove_all(root);
}

TEST(PrivateFilesTest, WritingNeverFollowsOrReusesAPlantedName) {
  auto root = MakeTempDirectory("corvel-write");
  auto dir = root / "keys";
  PrivateFiles::CreateFolder(dir);
  auto target = dir / "key.pem";
  // A symlink planted where the old fixed temporary name was.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "key.pem.tmp");
  PrivateFiles::WriteAtomically(target, "secret", 0600);
  EXPECT_EQ(ModeOf(target), 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace Corvel::Server::Testing
