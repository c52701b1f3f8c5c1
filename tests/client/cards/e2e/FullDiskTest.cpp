// A picture saved on a full disk: a child process with a file size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored so writes fail with EFBIG) downloads a card picture from the parent's reference
// server. The request must end as failed with an error line, and no partial file may be left
// that would count as cached.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/client/cards/e2e/ServerCardsTestSupport.h"

using Quivo::Core::Network::Image::NetworkImageManager;
namespace fs = std::filesystem;

namespace CardsTest {
namespace {

constexpr rlim_t FileSizeLimit = 8192;
constexpr const char* Picture = "cards/front/card0001.jpg";

// Runs only in the child, started by the test below.
class FullDiskChild : public CardsFixture {};

TEST_F(FullDiskChild, DISABLED_SavesAPicture) {
  const char* host = std::getenv("CORVEL_FULL_DISK_HOST");
  const char* ca = std::getenv("CORVEL_FULL_DISK_CA");
  const char* dir = std::getenv("CORVEL_FULL_DISK_DIR");
  if (!host || !ca || !dir) GTEST_SKIP() << "started by FullDiskTest only";
  Platform::HttpClientOptions options;
  options.caFile = ca;
  Platform::HttpClient client(options);
  Corvel::Scripts::Controller::Core::ApiHttpClient::Use(&client);
  engine->AddPump([&] { client.Poll(std::chrono::milliseconds(2)); });
  auto request = NetworkImageManager::Download(std::string(host) + "/" + Picture,
                                               (fs::path(dir) / Picture).string());
  ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
  EXPECT_EQ(request->ImageInstance(), nullptr);
  EXPECT_EQ(request->Progress(), 100);
  EXPECT_TRUE(Logged(Platform::LogKind::Error, "File too large"));
  EXPECT_TRUE(Logged(Platform::LogKind::Error, "the picture was not cached"));
  NetworkImageManager::ResetForTests();
  engine.reset();
  Corvel::Scripts::Controller::Core::ApiHttpClient::Use(nullptr);
}

class FullDiskTest : public ServerCardsFixture {};

TEST_F(FullDiskTest, LeavesNoPartialPictureThatCountsAsCached) {
  ASSERT_GT(fs::file_size(Pictures() / Picture), FileSizeLimit);
  const fs::path target = root / "full";
  fs::create_directories(target);

  std::vector<std::string> env = {"CORVEL_FULL_DISK_HOST=" + Host(),
                                  "CORVEL_FULL_DISK_CA=" + server.CaFile().string(),
                                  "CORVEL_FULL_DISK_DIR=" + target.string()};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=FullDiskChild.DISABLED_SavesAPicture";
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv = {self.data(), filter.data(), disabled.data(), nullptr};

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{FileSizeLimit, FileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    ::execve(self.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (its output is above)";

  // Nothing that counts as cached, and no temporary file left behind.
  EXPECT_FALSE(fs::exists(target / Picture));
  EXPECT_THAT(FilesBelow(target), ::testing::IsEmpty());
  auto card = MakeCard("card0001", Picture);
  Platform::Settings::Set("cache_dir", target.string());
  EXPECT_FALSE(Corvel::Scripts::Domain::CardResourceManager::ExistsLocalFrontImage(*card));
}

}  // namespace
}  // namespace CardsTest
