// Log lines written from many threads at once arrive whole, one line each.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "ServerFixture.h"
#include "server/LineWriter.h"

namespace Corvel::Server::Testing {
namespace {

// Eight threads share one LineWriter on a file opened for appending, and the file is then read
// back to check that each line is whole and none is missing.
TEST(LineWriterTest, ConcurrentLinesNeverInterleave) {
  auto root = MakeTempDirectory("corvel-log");
  auto file = root / "log";
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  LineWriter writer(fd);
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&writer, t] {
      // Each thread repeats its own letter, so a second letter in a line, or a length other than
      // 200, shows that writes were mixed.
      std::string line(200, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) writer.Write(line);
    });
  }
  // The threads use the writer by reference, so they must end before its descriptor is closed.
  for (auto& thread : threads) thread.join();
  ::close(fd);

  std::ifstream in(file);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    ASSERT_EQ(line.size(), 200u) << "line " << count;
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "line " << count;
  }
  EXPECT_EQ(count, kThreads * kLines);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace Corvel::Server::Testing
