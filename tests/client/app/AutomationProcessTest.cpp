// The client binary driven through its automation protocol, as a test harness would drive it:
// commands on stdin, answers on stdout, logs on stderr, exit code 0 on "quit".
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

struct RunResult {
  std::vector<nlohmann::json> answers;
  int exitCode = -1;
};

RunResult RunClient(const std::string& commands, const std::string& extraArgs = "") {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("corvel-app-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path in = dir / "commands.txt";
  std::ofstream(in) << commands;
  std::string cmd = std::string(CORVEL_EXE) + " --automation --cache-dir " +
                    (dir / "cache").string() + " " + extraArgs + " < " + in.string() + " 2>" +
                    (dir / "stderr.txt").string();
  RunResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    if (!line.empty()) r.answers.push_back(nlohmann::json::parse(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  fs::remove_all(dir);
  return r;
}

}  // namespace

TEST(AutomationProcess, LaunchesIntoTheTitleScreenAndQuitsCleanly) {
  RunResult r = RunClient("{\"op\":\"scenes\"}\n{\"op\":\"quit\"}\n");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.answers.size(), 2u);
  EXPECT_EQ(r.answers[0], nlohmann::json::parse(R"({"ok":true,"scenes":["login"]})"));
  EXPECT_EQ(r.answers[1], nlohmann::json::parse(R"({"ok":true})"));
}

TEST(AutomationProcess, AnswersEveryLineInOrderIncludingErrors) {
  RunResult r = RunClient(
      "{\"op\":\"step\",\"frames\":5}\n"
      "not json\n"
      "{\"op\":\"get\",\"path\":\"login/Nowhere\"}\n"
      "{\"op\":\"clock\",\"local\":\"2026-12-24T23:59:59+09:00\"}\n"
      "{\"op\":\"nonsense\"}\n"
      "{\"op\":\"quit\"}\n");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.answers.size(), 6u);
  EXPECT_EQ(r.answers[0]["frame"], 6);
  EXPECT_EQ(r.answers[1]["ok"], false);
  EXPECT_EQ(r.answers[2]["exists"], false);
  EXPECT_EQ(r.answers[3]["ok"], true);
  EXPECT_THAT(r.answers[3]["local"].get<std::string>(),
              ::testing::StartsWith("2026-12-24T23:59:59"));
  EXPECT_EQ(r.answers[4]["ok"], false);
}

TEST(AutomationProcess, EndOfInputEndsTheProcess) {
  RunResult r = RunClient("{\"op\":\"step\"}\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.answers.size(), 1u);
}

TEST(AutomationProcess, BadArgumentsSayWhatToDo) {
  RunResult r = RunClient("", "--no-such-flag");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.answers.empty());
}
