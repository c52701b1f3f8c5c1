/*
 * Starts the client with pipes on its stdin and stdout and a temporary file on its stderr, then
 * exchanges one line for one line with it. Sending writes the command and ReadLine collects the
 * answer, keeping surplus bytes in a buffer for the next call. Waiting for the child goes through
 * Reap, which records the exit code once; the other methods and the destructor rely on that record
 * to know whether the process still exists. Errors in an exchange go through Fail, which adds the
 * end of the stderr file to the exception.
 */
#include "tests/support/AutomationProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

extern char** environ;

namespace Corvel::Testing {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative time-out as "wait for ever". Part milliseconds are
// cut off, so 0.9 ms left gives 0.
int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Entries are split at the first '=', so "A=b=c" gives the name A and the value "b=c". Changes are
// applied in order, so the last one for a name wins, and one without a value removes the variable.
std::vector<std::string> MergedEnvironment(const AutomationProcess::Environment& changes) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

std::string AutomationProcess::Executable() {
  return CORVEL_EXE;
}

AutomationProcess::AutomationProcess(std::vector<std::string> args, Environment env)
    : AutomationProcess(
          Options{std::move(args), std::move(env), true, {}, std::chrono::seconds(60)}) {}

// The signal setting belongs to the whole process, so it is made once, before the first client
// starts. A write to a dead client then returns EPIPE, which SendLine turns into a Failure.
AutomationProcess::AutomationProcess(Options options) : answerBound_(options.answerBound) {
  static std::once_flag ignorePipe;
  std::call_once(ignorePipe, [] { ::signal(SIGPIPE, SIG_IGN); });
  Start(options);
}

void AutomationProcess::Start(const Options& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvel-stderr-XXXXXX").string();
  int err = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (err < 0) throw Failure("cannot make a file for the client's stderr: " + pattern);
  stderrPath_ = pattern;

  int in[2], out[2];
  // Close-on-exec keeps these descriptors out of other children. A stray copy of the stdin write
  // end would stop the client from seeing end of input when it is closed here.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    ::close(err);
    throw Failure(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy, so the client keeps descriptors 0, 1 and 2 while the
  // originals close at exec.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);

  const std::string exe = options.executable.empty() ? Executable() : options.executable;
  std::vector<std::string> args{exe};
  if (options.automation) args.push_back("--automation");
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // The pointers refer to the strings in `args`, which must not change or grow until the spawn has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = MergedEnvironment(options.env);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // posix_spawn returns the error number itself instead of setting errno, and takes the path as
  // given without searching PATH.
  int error = ::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err);
  // The client's ends are closed in this process by now. If out[1] stayed open here, ReadLine
  // would not see end of output when the client dies.
  stdin_ = in[1];
  stdout_ = out[0];
  if (error != 0) {
    pid_ = -1;
    throw Failure("cannot start " + exe + ": " + std::strerror(error));
  }
}

// Asks politely first: quit, then end of input, then up to 20 seconds before SIGKILL. After Wait
// has closed stdin the quit is skipped, and after a recorded exit the whole block is.
AutomationProcess::~AutomationProcess() {
  if (pid_ > 0 && !exitCode_) {
    if (stdin_ >= 0) {
      const char quit[] = "{\"op\":\"quit\"}\n";
      // The result is ignored because the client may already be gone; the -1 leaves out the
      // terminating NUL.
      [[maybe_unused]] ssize_t ignored = ::write(stdin_, quit, sizeof(quit) - 1);
    }
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
    if (!Reap(std::chrono::seconds(20))) {
      ::kill(pid_, SIGKILL);
      Reap(std::chrono::seconds(20));
    }
  }
  if (stdin_ >= 0) ::close(stdin_);
  if (stdout_ >= 0) ::close(stdout_);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test && test->result()->Failed()) {
    std::fprintf(stderr, "client stderr kept in %s\n", stderrPath_.c_str());
  } else {
    std::error_code ignored;
    std::filesystem::remove(stderrPath_, ignored);
  }
}

// dump() without an indent gives a single line and escapes newlines inside strings, as the line
// protocol needs.
nlohmann::json AutomationProcess::Send(const nlohmann::json& command) {
  return SendLine(command.dump());
}

nlohmann::json AutomationProcess::SendLine(const std::string& line) {
  if (stdin_ < 0) Fail("cannot send " + line + ": the client's input is closed");
  const std::string data = line + "\n";
  std::size_t sent = 0;
  // A pipe may take only part of a long line, so writing goes on from `sent` until everything is
  // through.
  while (sent < data.size()) {
    ssize_t n = ::write(stdin_, data.data() + sent, data.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot send " + line + ": " + std::strerror(errno));
    sent += std::size_t(n);
  }
  const std::string answer = ReadLine(line);
  try {
    return nlohmann::json::parse(answer);
  } catch (const nlohmann::json::exception&) {
    Fail("the answer to " + line + " is not JSON: " + answer);
  }
}

// The deadline is fixed before the loop, so a client that trickles bytes without a newline cannot
// extend it. Buffered data is looked at before polling, so a line that has already arrived is
// returned without waiting.
std::string AutomationProcess::ReadLine(const std::string& what) {
  const auto deadline = Clock::now() + answerBound_;
  for (;;) {
    if (std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    pollfd p{stdout_, POLLIN, 0};
    int ready = ::poll(&p, 1, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      Fail("no answer to " + what + " within " + std::to_string(answerBound_.count()) + " ms");
    }
    char chunk[65536];
    ssize_t n = ::read(stdout_, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of output usually means the client is exiting; a short wait lets the message give its
      // exit code.
      Reap(std::chrono::seconds(5));
      std::string how = exitCode_ ? "with code " + std::to_string(*exitCode_) : "its output";
      Fail("the client ended (" + how + ") before answering " + what);
    }
    buffer_.append(chunk, std::size_t(n));
  }
}

void AutomationProcess::Fail(const std::string& what) {
  throw Failure(what + "\n--- client stderr (last lines) ---\n" + StderrTail());
}

// Safe to call again: once the exit code is recorded, the pid is not waited for a second time, as
// the system may have given it to another process.
bool AutomationProcess::Reap(std::chrono::milliseconds bound) {
  if (exitCode_) return true;
  if (pid_ <= 0) return true;
  // A pidfd turns readable when the child ends: wait on it instead of polling with sleeps.
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(bound.count()));
    ::close(fd);
    if (ready <= 0) return false;
  }
  int status = 0;
  // A readable pidfd means the child has ended, so the blocking form returns at once.
  pid_t r = ::waitpid(pid_, &status, fd >= 0 ? 0 : WNOHANG);
  if (r != pid_) return false;
  // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// Setting stdin_ to -1 makes a later Send fail with a clear message and keeps the destructor from
// closing the descriptor twice.
int AutomationProcess::Wait(std::chrono::milliseconds bound) {
  if (stdin_ >= 0) {
    ::close(stdin_);
    stdin_ = -1;
  }
  return WaitForEnd(bound);
}

int AutomationProcess::WaitForEnd(std::chrono::milliseconds bound) {
  if (!Reap(bound)) {
    Fail("the client did not end within " + std::to_string(bound.count()) + " ms");
  }
  return *exitCode_;
}

int AutomationProcess::Quit(std::chrono::milliseconds bound) {
  nlohmann::json answer = Send({{"op", "quit"}});
  // An answer without "ok" counts as a refusal too.
  if (answer.value("ok", false) != true) Fail("quit was refused: " + answer.dump());
  return Wait(bound);
}

// Not const: a bound of 0 only looks, but if the client has ended, Reap records its exit code.
bool AutomationProcess::Running() {
  if (exitCode_) return false;
  return !Reap(std::chrono::milliseconds(0));
}

std::string AutomationProcess::Stderr() const {
  std::ifstream in(stderrPath_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks back from the end counting newlines, not counting one that ends the text. For "a\nb\nc\n"
// and 2 lines it passes the newline after b, stops at the one after a, and returns "b\nc\n".
// Shorter text is returned whole.
std::string AutomationProcess::StderrTail(std::size_t lines) const {
  const std::string all = Stderr();
  std::size_t start = all.size();
  for (std::size_t seen = 0; start > 0; --start) {
    if (all[start - 1] == '\n' && start != all.size() && ++seen == lines) break;
  }
  return all.substr(start);
}

}  // namespace Corvel::Testing
