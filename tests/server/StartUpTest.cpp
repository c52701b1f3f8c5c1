// A start that cannot succeed stops before it makes anything, with a message that says what to
// fix; the pictures it makes are readable by all whatever the umask; a data directory that other
// users may write to is not used unless asked; and a sign-in that fails inside the server (the
// disk full) still answers the browser with a page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// Options for a CorvelServer built directly (not through TestServer): port 0, a small catalogue,
// the log kept in `lines`.
ServerOptions SmallServer(const std::filesystem::path& dataDir, std::vector<std::string>& lines) {
  ServerOptions options;
  options.dataDir = dataDir;
  options.port = 0;
  options.cards = 4;
  options.log = [&lines](std::string_view line) { lines.emplace_back(line); };
  return options;
}

// The message of what constructing a server with `options` throws; empty when it starts.
std::string StartFailure(const ServerOptions& options) {
  try {
    CorvelServer server(options);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

unsigned Mode(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A small tmpfs of its own, mounted for one test and unmounted after: a file system the test may
// make read-only or fill. Needs the right to mount (root in a container does); the test is
// skipped without it.
class ScratchFileSystem {
 public:
  explicit ScratchFileSystem(const char* size) : dir_(MakeTempDirectory("corvel-scratch-fs")) {
    mounted_ = ::mount("corvel-test", dir_.c_str(), "tmpfs", 0,
                       (std::string("size=") + size + ",mode=0700").c_str()) == 0;
  }
  ~ScratchFileSystem() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::filesystem::remove_all(dir_);
  }
  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Dir() const { return dir_; }
  bool MakeReadOnly() {
    return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Writes a file until the file system has no space left.
  void Fill() {
    std::ofstream filler(dir_ / "filler", std::ios::binary);
    std::string block(64 * 1024, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

class StartUpTest : public testing::Test {
 protected:
  void SetUp() override { dir = MakeTempDirectory("corvel-start-up"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  std::vector<std::string> lines;
};

TEST_F(StartUpTest, APortInUseStopsTheFirstStartBeforeItMakesAnything) {
  int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);

  auto options = SmallServer(dir / "data", lines);
  options.port = ntohs(address.sin_port);
  EXPECT_NE(StartFailure(options).find("cannot listen"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
  ::close(taken);
}

TEST_F(StartUpTest, ADataDirectoryOnAReadOnlyFileSystemIsRefused) {
  ScratchFileSystem scratch("16m");
  if (!scratch.Mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
  auto data = scratch.Dir() / "data";
  ASSERT_EQ(StartFailure(SmallServer(data, lines)), "");
  ASSERT_TRUE(scratch.MakeReadOnly());
  EXPECT_NE(StartFailure(SmallServer(data, lines)).find("read-only file system"),
            std::string::npos);
}

struct SharedCase {
  friend void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  unsigned mode;
  bool allowed;  // --allow-shared-data-dir
  bool starts;
};

class SharedDataDirectoryTest : public StartUpTest,
                                public testing::WithParamInterface<SharedCase> {};

TEST_P(SharedDataDirectoryTest, WritableByOthersIsReportedAndNotUsedUnlessAllowed) {
  ASSERT_EQ(::chmod(dir.c_str(), GetParam().mode), 0);
  auto options = SmallServer(dir, lines);
  options.allowSharedDataDir = GetParam().allowed;
  std::string failure = StartFailure(options);
  if (GetParam().starts) {
    EXPECT_EQ(failure, "");
  } else {
    EXPECT_NE(failure.find("can be written by other users"), std::string::npos) << failure;
    EXPECT_NE(failure.find("--allow-shared-data-dir"), std::string::npos) << failure;
    EXPECT_FALSE(std::filesystem::exists(dir / "corvel.sqlite3"));
  }
  bool warned = false;
  for (const auto& line : lines) warned = warned || line.find("other users") != std::string::npos;
  EXPECT_EQ(warned, GetParam().allowed && GetParam().mode != 0700);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedDataDirectoryTest,
                         testing::Values(SharedCase{"Private", 0700, false, true},
                                         SharedCase{"ReadableByAll", 0755, false, true},
                                         SharedCase{"WritableByAll", 0777, false, false},
                                         SharedCase{"WritableByTheGroup", 0770, false, false},
                                         SharedCase{"WritableByAllAndAllowed", 0777, true, true}),
                         [](const testing::TestParamInfo<SharedCase>& info) {
                           return std::string(info.param.label);
                         });

class PictureModeTest : public StartUpTest, public testing::WithParamInterface<mode_t> {};

TEST_P(PictureModeTest, PicturesAreReadableByAllWhateverTheUmask) {
  mode_t old = ::umask(GetParam());
  std::string failure = StartFailure(SmallServer(dir / "data", lines));
  ::umask(old);
  ASSERT_EQ(failure, "");
  auto pictures = dir / "data" / "pictures";
  EXPECT_EQ(Mode(dir / "data"), 0700u);
  EXPECT_EQ(Mode(pictures), 0755u);
  EXPECT_EQ(Mode(pictures / "cards"), 0755u);
  EXPECT_EQ(Mode(pictures / "cards" / "front"), 0755u);
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(pictures)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(Mode(entry.path()), 0644u) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 4);
}

INSTANTIATE_TEST_SUITE_P(Umasks, PictureModeTest, testing::Values(0000, 0022, 0077),
                         [](const testing::TestParamInfo<mode_t>& info) {
                           return "Umask" + fmt::format("{:03o}", info.param);
                         });

class FullDiskTest : public ServerFixture {
 protected:
  void SetUp() override {}
};

TEST_F(FullDiskTest, ASignInPostedWhileTheDiskIsFullGetsAPage) {
  if (TestDatabase::UsesPostgres()) GTEST_SKIP() << "the database does not live on the data disk";
  ScratchFileSystem scratch("8m");
  if (!scratch.Mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
  TestServer::Config config;
  config.cards = 4;
  server.Start(scratch.Dir() / "data", config);
  scratch.Fill();
  // Until the database's files need a block the full disk cannot give, posts may still succeed.
  Answer refused;
  for (int i = 0; i < 200 && refused.status == 0; ++i) {
    std::string token = NewToken();
    auto page = OpenForm("/auth/guest?access_token=" + token);
    ASSERT_EQ(page.status, 200);
    auto done =
        PostForm("/auth/guest", {{"access_token", token}, {"csrf", page.csrf}}, page.cookie);
    if (done.status != 200) refused = done;
  }
  ASSERT_NE(refused.status, 0) << "a full disk never failed a sign-in";
  EXPECT_EQ(refused.status, 500);
  EXPECT_NE(refused.text.find("<!DOCTYPE html>"), std::string::npos) << refused.text;
  EXPECT_NE(refused.text.find("ログインできませんでした"), std::string::npos) << refused.text;
  server.Stop();
}

}  // namespace
}  // namespace Corvel::Server::Testing
