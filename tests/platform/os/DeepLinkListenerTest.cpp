// The instance socket in one process: real Unix sockets, the listener polled as the frame pump
// polls it, and the clock of its idle time-out driven by the test.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/os/DeepLinkForwarder.h"
#include "platform/os/DeepLinkListener.h"
#include "platform/os/DeepLinkSocket.h"

namespace {

namespace fs = std::filesystem;
using Platform::DeepLinkForwarder;
using Platform::DeepLinkListener;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A client socket connected to `path`; closed by the destructor.
class RawClient {
 public:
  explicit RawClient(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the terminating NUL too, so the path must be shorter than sun_path; nothing here
    // checks that.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool Connected() const { return connected_; }
  void Write(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into a failed assertion instead of a SIGPIPE
    // that ends the process. A failure returns from Write() only; the calling test goes on.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Ends only the sending direction: the listener reads end of input while the descriptor stays
  // open until the destructor.
  void Close() { ::shutdown(fd_, SHUT_WR); }

 private:
  int fd_;
  bool connected_ = false;
};

class DeepLinkListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvel-dl-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern has to be a writable string.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = (dir / "s.sock").string();
    logListener = Platform::Log::AddListener(
        [this](const Platform::LogEntry& e) { log.push_back(e.message); });
  }
  void TearDown() override {
    Platform::Log::RemoveListener(logListener);
    fs::remove_all(dir);
  }
  // Every listener from here uses the same socket path and reports into the same fixture fields,
  // so two of them compete for one name. The small limits, 64 bytes and two seconds on the fake
  // clock, let tests cross them cheaply. The callbacks capture the fixture, so a listener must not
  // outlive it.
  std::unique_ptr<DeepLinkListener> Make() {
    DeepLinkListener::Options o;
    o.clock = [this] { return now; };
    o.deliver = [this](const std::string& link) { links.push_back(link); };
    o.scheme = "corvel";
    o.maxLinkBytes = 64;
    o.idleTimeoutMicros = 2'000'000;
    return std::make_unique<DeepLinkListener>(path, o);
  }

  fs::path dir;
  std::string path;
  // Microseconds; stands still unless a test moves it, so no idle time-out depends on how fast the
  // test runs.
  std::int64_t now = 0;
  std::vector<std::string> links;
  std::vector<std::string> log;
  std::uint64_t logListener = 0;
};

// Forward() and Poll() run on the same thread, so Forwarded can only mean that the link was handed
// to the socket. Both connections wait there until one Poll() accepts, reads and closes them, in
// the order they were made.
TEST_F(DeepLinkListenerTest, ForwardedLinksArriveOnPollInOrder) {
  auto listener = Make();
  ASSERT_EQ(listener->Listen(), DeepLinkListener::Status::Listening);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Only the owner may connect, whatever the umask of the process is.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(DeepLinkForwarder::Forward(path, "corvel://one?token=SECRET"),
            DeepLinkForwarder::Result::Forwarded);
  EXPECT_EQ(DeepLinkForwarder::Forward(path, "corvel://two"), DeepLinkForwarder::Result::Forwarded);
  EXPECT_TRUE(links.empty()) << "nothing is delivered outside a poll";
  listener->Poll();
  EXPECT_THAT(links, ElementsAre("corvel://one?token=SECRET", "corvel://two"));
  EXPECT_EQ(listener->OpenConnections(), 0u);
  for (const std::string& line : log) EXPECT_THAT(line, ::testing::Not(HasSubstr("SECRET")));
}

TEST_F(DeepLinkListenerTest, ALinkInPiecesIsAssembledAcrossPolls) {
  auto listener = Make();
  ASSERT_EQ(listener->Listen(), DeepLinkListener::Status::Listening);
  RawClient client(path);
  ASSERT_TRUE(client.Connected());
  client.Write("corvel://pie");
  listener->Poll();
  EXPECT_TRUE(links.empty());
  client.Write("ces\n");
  listener->Poll();
  EXPECT_THAT(links, ElementsAre("corvel://pieces"));
}

TEST_F(DeepLinkListenerTest, WhatIsNotALinkIsDroppedAndSaidSo) {
  struct Case {
    std::string sent;
    const char* logged;
  };
  // The long link is 9 + 100 = 109 bytes against a limit of 64. It is sent with and without its
  // newline, since a sender that never ends the line must be reported as too long as well. The
  // first case expects the logged address to stop before the query, which may carry a token.
  const Case cases[] = {
      {"https://evil.test/?token=SECRET\n", "not a corvel: link: https://evil.test/"},
      {"corvel://" + std::string(100, 'x') + "\n", "longer than 64 bytes"},
      {"corvel://" + std::string(100, 'x'), "longer than 64 bytes"},
      {"corvel://a\rb\n", "not a corvel: link"},
  };
  auto listener = Make();
  ASSERT_EQ(listener->Listen(), DeepLinkListener::Status::Listening);
  for (const Case& c : cases) {
    // Emptied for each case, so that a message left by an earlier one cannot satisfy the check.
    log.clear();
    {
      RawClient client(path);
      client.Write(c.sent);
      client.Close();
      // A single poll has to accept, read, reject and close: no further one runs before the
      // connection count is checked.
      listener->Poll();
    }
    EXPECT_TRUE(links.empty()) << c.sent;
    EXPECT_THAT(log, ::testing::Contains(HasSubstr(c.logged))) << c.sent;
    for (const std::string& line : log) EXPECT_THAT(line, ::testing::Not(HasSubstr("SECRET")));
    EXPECT_EQ(listener->OpenConnections(), 0u);
  }
}

TEST_F(DeepLinkListenerTest, AConnectionThatSendsNothingIsClosedAfterTheIdleTime) {
  auto listener = Make();
  ASSERT_EQ(listener->Listen(), DeepLinkListener::Status::Listening);
  RawClient silent(path);
  listener->Poll();
  EXPECT_EQ(listener->OpenConnections(), 1u);
  // The connection was accepted at time 0. At 1,999,999 it is still within the 2,000,000 limit;
  // two more microseconds make 2,000,001 and it is closed.
  now += 1'999'999;
  listener->Poll();
  EXPECT_EQ(listener->OpenConnections(), 1u);
  now += 2;
  listener->Poll();
  EXPECT_EQ(listener->OpenConnections(), 0u);
  EXPECT_THAT(log, ::testing::Contains(HasSubstr("sent no link in time")));
  // The silent peer held nothing up for the others.
  EXPECT_EQ(DeepLinkForwarder::Forward(path, "corvel://after"),
            DeepLinkForwarder::Result::Forwarded);
  listener->Poll();
  EXPECT_THAT(links, ElementsAre("corvel://after"));
}

TEST_F(DeepLinkListenerTest, AStaleSocketIsReplacedALiveOneIsNot) {
  {
    // A socket file with nobody behind it, as a crashed instance leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the socket file, and closing the descriptor does not remove it. Connecting
    // to it is then refused, which is how a stale socket differs from a live one.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  EXPECT_EQ(DeepLinkForwarder::Forward(path, "corvel://x"), DeepLinkForwarder::Result::NoInstance);
  auto first = Make();
  ASSERT_EQ(first->Listen(), DeepLinkListener::Status::Listening);

  auto second = Make();
  // The first listener still holds the path, so the second must report it and leave the file
  // alone.
  EXPECT_EQ(second->Listen(), DeepLinkListener::Status::AnotherInstance);
  second.reset();  // must not take the live socket with it
  EXPECT_EQ(DeepLinkForwarder::Forward(path, "corvel://still"),
            DeepLinkForwarder::Result::Forwarded);
  first->Poll();
  EXPECT_THAT(links, ElementsAre("corvel://still"));

  first.reset();
  EXPECT_FALSE(fs::exists(path)) << "the listener removes its socket";
  EXPECT_EQ(DeepLinkForwarder::Forward(path, "corvel://x"), DeepLinkForwarder::Result::NoInstance);
}

TEST_F(DeepLinkListenerTest, AFileInTheWayIsNotDeleted) {
  { std::ofstream(path) << "mine"; }
  auto listener = Make();
  try {
    // Only a leftover socket may be replaced. For an ordinary file Listen() throws and leaves the
    // file to the user.
    listener->Listen();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("not a socket; remove it"));
  }
  EXPECT_TRUE(fs::exists(path));
}

// Points the socket directory lookup at the test's own directory by changing the environment,
// which the whole process shares; hence the saving and restoring.
class DeepLinkSocketTest : public DeepLinkListenerTest {
 protected:
  void SetUp() override {
    // Runs first because it creates the directory TMPDIR is set to, and picks its place while
    // TMPDIR still has its original value.
    DeepLinkListenerTest::SetUp();
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* v = std::getenv(name);
      // Copied, as the pointer from getenv may not survive the changes below. nullopt records a
      // variable that was unset, as opposed to one set to an empty string.
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  void TearDown() override {
    for (auto& [name, value] : saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    // By now TMPDIR no longer names the directory removed here; otherwise the next test would look
    // for its temporary directory inside a deleted one.
    DeepLinkListenerTest::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DeepLinkSocketTest, OneNamePerCacheDirectoryInAPrivateDirectory) {
  // Three spellings of one cache directory must give one socket, or two instances sharing a cache
  // would not find each other. Neither "x" nor "cache-a" exists, so the path has to be normalised
  // without them.
  const std::string a = Platform::DeepLinkSocket::PathFor((dir / "cache-a").string());
  EXPECT_EQ(Platform::DeepLinkSocket::PathFor((dir / "cache-a/").string()), a);
  EXPECT_EQ(Platform::DeepLinkSocket::PathFor((dir / "x/../cache-a").string()), a);
  EXPECT_NE(Platform::DeepLinkSocket::PathFor((dir / "cache-b").string()), a);
  const fs::path own = dir / ("corvel-" + std::to_string(::getuid()));
  EXPECT_EQ(fs::path(a).parent_path(), own);
  struct stat info {};
  // lstat does not follow links, so this checks the entry itself and not something it points to.
  ASSERT_EQ(::lstat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Opened up by someone: closed again before use.
  ::chmod(own.c_str(), 0777);
  Platform::DeepLinkSocket::Directory();
  ASSERT_EQ(::lstat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A usable XDG_RUNTIME_DIR wins; one open to others does not.
  const fs::path runtime = dir / "run";
  fs::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(Platform::DeepLinkSocket::Directory(), runtime.string());
  ::chmod(runtime.c_str(), 0755);
  // Mode 0755 lets others in, so the lookup falls back to the per-user directory under TMPDIR.
  EXPECT_EQ(Platform::DeepLinkSocket::Directory(), own.string());
}

TEST_F(DeepLinkSocketTest, ADirectoryThatIsNotOursIsRefused) {
  const fs::path own = dir / ("corvel-" + std::to_string(::getuid()));
  // The link leads to a directory this user owns, yet it must be refused: the entry itself has to
  // be a real directory.
  fs::create_directory_symlink(dir, own);
  EXPECT_THROW(Platform::DeepLinkSocket::Directory(), std::runtime_error);
  fs::remove(own);
  // Giving a directory to another user takes root, so this half runs only as uid 0.
  if (::getuid() == 0) {
    fs::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    try {
      Platform::DeepLinkSocket::Directory();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr("belongs to another user"));
    }
  }
}

TEST_F(DeepLinkSocketTest, APathTooLongForASocketSaysWhatToSet) {
  // On Linux a socket path holds 108 bytes with its NUL. Under /tmp the test directory takes 21
  // characters, so this one alone reaches 21 + 1 + 100 = 122. It does exist, which leaves length
  // as the reason for the failure.
  const fs::path deep = dir / std::string(100, 'd');
  fs::create_directory(deep);
  ::setenv("TMPDIR", deep.c_str(), 1);
  try {
    Platform::DeepLinkSocket::PathFor("/cache");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("set XDG_RUNTIME_DIR or TMPDIR"));
  }
}

}  // namespace
