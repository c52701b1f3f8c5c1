// The instance socket refuses peers of another user, in both directions. The other user is a
// child process that drops to "nobody", so these run only as root; the socket is put in a
// directory open to everyone so that only the credential check stands in the way.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/os/DeepLinkForwarder.h"
#include "platform/os/DeepLinkListener.h"

namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

class PeerCredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    std::string pattern = (fs::temp_directory_path() / "corvel-peer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    ::chmod(dir.c_str(), 0777);
    path = (dir / "s.sock").string();
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  fs::path dir;
  std::string path;
  sockaddr_un address{};
};

TEST_F(PeerCredentialsTest, TheListenerIgnoresLinksFromAnotherUser) {
  std::vector<std::string> links, log;
  Platform::DeepLinkListener::Options o;
  o.scheme = "corvel";
  o.deliver = [&](const std::string& link) { links.push_back(link); };
  Platform::DeepLinkListener listener(path, o);
  ASSERT_EQ(listener.Listen(), Platform::DeepLinkListener::Status::Listening);
  ::chmod(path.c_str(), 0666);
  auto id =
      Platform::Log::AddListener([&](const Platform::LogEntry& e) { log.push_back(e.message); });

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) ::_exit(4);
    const char link[] = "corvel://from-nobody\n";
    if (::write(fd, link, sizeof(link) - 1) != ssize_t(sizeof(link) - 1)) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not connect at all";
  listener.Poll();
  Platform::Log::RemoveListener(id);
  EXPECT_TRUE(links.empty());
  EXPECT_THAT(log, ::testing::Contains(::testing::HasSubstr("another user (uid 65534)")));
}

TEST_F(PeerCredentialsTest, TheForwarderSendsNothingToAnotherUsersListener) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) ::_exit(4);
    ::chmod(address.sun_path, 0666);
    if (::listen(fd, 4) != 0) ::_exit(5);
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(6);
    // Holds the socket open until the parent is done; the connection waits in the backlog.
    if (::read(done[0], &c, 1) < 0) ::_exit(7);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  try {
    Platform::DeepLinkForwarder::Forward(path, "corvel://secret-for-me");
    ADD_FAILURE() << "the link went to another user's process";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("belongs to another user"));
  }
  ASSERT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
