// Cold start: from starting `corvel --automation` to reading the answer to its first "step", next
// to the floor: starting and ending an empty program linked to the same libraries. Both are
// measured on the real clock per process started; the ratio of the two is what start-up adds.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Child {
  pid_t pid = -1;
  int in = -1;   // the child's stdin
  int out = -1;  // the child's stdout
};

Child Start(const std::vector<std::string>& argv) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  child.in = toChild[1];
  child.out = fromChild[0];
  return child;
}

void WriteLine(int fd, const std::string& line) {
  std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
}

// Reads up to and including the first line end; empty when the stream ended first.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  return {};
}

int Finish(Child& child) {
  close(child.in);
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return status;
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
  const std::string cache =
      (std::filesystem::temp_directory_path() / ("corvel-cold-" + std::to_string(getpid())))
          .string();
  setenv("CORVEL_CACHE_DIR", cache.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Child child = Start({CORVEL_APP, "--automation"});
    WriteLine(child.in, R"({"op":"step","frames":1})");
    const std::string answer = ReadLine(child.out);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (answer.find("\"ok\":true") == std::string::npos) {
      state.SkipWithError(("the first step was not answered: " + answer).c_str());
      Finish(child);
      break;
    }
    WriteLine(child.in, R"({"op":"quit"})");
    ReadLine(child.out);
    Finish(child);
  }
  std::filesystem::remove_all(cache);
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EmptyMainFloor(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Child child = Start({CORVEL_EMPTY_MAIN});
    Finish(child);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_EmptyMainFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
