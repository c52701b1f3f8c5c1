#pragma once
// The real client binary, started for a test and driven through its automation protocol: one
// JSON command per line on its stdin, one answer per line read from its stdout, stderr kept in a
// file for failure messages.
//
//   TempDirectory dir;
//   AutomationProcess app({"--cache-dir", dir / "cache", "--api-base", server.ApiBase()});
//   EXPECT_EQ(app.Send({{"op", "tap"}, {"label", "OK"}})["ok"], true);
//
// Hazards it takes care of: a client that hangs or dies never hangs the test: Send waits for an
// answer at most a generous real-time bound, then throws Failure with the command and the tail
// of stderr (GoogleTest reports it as the test's failure); the destructor sends "quit", waits,
// and kills the process if it does not end, so no test leaves a client behind. Writing to a
// client that has died must not kill the test with SIGPIPE, so the harness ignores SIGPIPE in
// the test process. The stderr file is removed at the end unless the running test has failed;
// its path is then printed.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Testing {

class AutomationProcess {
 public:
  // Variables to set (or, with no value, to remove) in the client's environment, on top of the
  // test's own.
  using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

  struct Options {
    std::vector<std::string> args;  // after the binary (and "--automation")
    Environment env;
    bool automation = true;  // put "--automation" first
    std::string executable;  // the client (CORVEL_EXE) when empty
    std::chrono::milliseconds answerBound = std::chrono::seconds(60);
  };

  // A client that is misbehaving: it did not answer in time, answered with something that is not
  // JSON, or ended. The message carries the command and the tail of stderr.
  class Failure : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  explicit AutomationProcess(std::vector<std::string> args, Environment env = {});
  explicit AutomationProcess(Options options);
  ~AutomationProcess();
  AutomationProcess(const AutomationProcess&) = delete;
  AutomationProcess& operator=(const AutomationProcess&) = delete;

  // Writes the command as one line and returns the answer line, parsed.
  nlohmann::json Send(const nlohmann::json& command);
  // The same for a raw line (a test of malformed input).
  nlohmann::json SendLine(const std::string& line);

  // Closes the client's stdin (end of input) and waits for it to end, at most `bound`; returns
  // its exit code, or 128 + the signal that ended it. Throws Failure when it does not end in time
  // (the destructor kills it).
  int Wait(std::chrono::milliseconds bound = std::chrono::seconds(60));
  // Waits as Wait does with stdin left open: for a client that is to end by itself (a signal).
  int WaitForEnd(std::chrono::milliseconds bound = std::chrono::seconds(60));
  // Sends "quit" and waits as Wait does.
  int Quit(std::chrono::milliseconds bound = std::chrono::seconds(60));
  bool Running();
  pid_t Pid() const { return pid_; }

  // Everything the client has written to stderr so far, and its last lines.
  std::string Stderr() const;
  std::string StderrTail(std::size_t lines = 40) const;
  const std::filesystem::path& StderrPath() const { return stderrPath_; }

  static std::string Executable();

 private:
  void Start(const Options& options);
  std::string ReadLine(const std::string& what);
  [[noreturn]] void Fail(const std::string& what);
  // Waits for the child to end within `bound`; true when it ended (exit status recorded).
  bool Reap(std::chrono::milliseconds bound);

  std::chrono::milliseconds answerBound_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string buffer_;
  std::filesystem::path stderrPath_;
  std::optional<int> exitCode_;
};

}  // namespace Corvel::Testing
