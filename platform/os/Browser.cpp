/*
 * Records, checks and launches URLs, and keeps track of the processes started for them. All calls
 * share one BrowserState: Open adds a URL and, in Launch mode, Spawn adds the opener's pid to a
 * list. ReapOpeners and WaitForOpeners take pids off that list once the process has been
 * collected.
 */
#include "platform/os/Browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/os/SafeUrl.h"

extern char** environ;

namespace Platform {
namespace {

struct BrowserState {
  Browser::Mode mode = Browser::Mode::Record;
  std::vector<std::string> urls;
  std::vector<pid_t> openers;  // started, not yet reaped
};

BrowserState& State() {
  static BrowserState state;
  return state;
}

// Why a URL may not be launched, or "" when it may: only https, with a host, and nothing that a
// program reading its argument could take for a separator.
std::string Refusal(const std::string& url) {
  if (SafeUrl::Scheme(url) != "https") return "only https URLs are opened";
  if (url.compare(0, 8, "https://") != 0 && url.compare(0, 8, "HTTPS://") != 0) {
    return "the URL has no host";
  }
  std::string_view rest = std::string_view(url).substr(8);
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') {
    return "the URL has no host";
  }
  for (char c : url) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // character; the cast keeps it at 195.
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return "the URL holds spaces or control characters";
  }
  return {};
}

std::string OpenerProgram() {
  std::string opener = Settings::Get("browser_opener");
  return opener.empty() ? std::string("xdg-open") : opener;
}

bool Spawn(const std::string& program, const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener reads nothing and must not write into stdout, which may carry driver answers.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The child's stdout becomes a copy of its stderr, so its output still shows up there.
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                          nullptr};
  pid_t pid = 0;
  // Searches PATH for the program, and returns the error number itself instead of setting errno.
  int error = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    Log::Error("browser: cannot start '" + program + "': " + std::strerror(error) +
               "; install xdg-utils or set --browser-opener to a program that opens URLs");
    return false;
  }
  State().openers.push_back(pid);
  return true;
}

}  // namespace

void Browser::SetMode(Mode mode) {
  State().mode = mode;
}

Browser::Mode Browser::CurrentMode() {
  return State().mode;
}

bool Browser::Open(const std::string& url) {
  ReapOpeners();
  BrowserState& s = State();
  // Recorded before the check, so refused URLs are listed too.
  s.urls.push_back(url);
  if (std::string why = Refusal(url); !why.empty()) {
    Log::Warning("browser: refused " + SafeUrl::ForLog(url) + ": " + why);
    return false;
  }
  if (s.mode == Mode::Record) return true;
  Log::Info("browser: opening " + SafeUrl::ForLog(url));
  return Spawn(OpenerProgram(), url);
}

std::vector<std::string> Browser::OpenedUrls() {
  return State().urls;
}

void Browser::ResetForTests() {
  // Resetting the state forgets the pids, so the openers are collected first, for up to ten
  // seconds.
  WaitForOpeners(std::chrono::seconds(10));
  State() = BrowserState{};
}

void Browser::ReapOpeners() {
  auto& openers = State().openers;
  std::erase_if(openers, [](pid_t pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means the pid is no longer a child to wait for, so it is dropped as well; a result of
    // 0 means still running and keeps it.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

bool Browser::WaitForOpeners(std::chrono::milliseconds bound) {
  // One deadline covers all openers together, not each in turn.
  auto deadline = std::chrono::steady_clock::now() + bound;
  auto& openers = State().openers;
  while (!openers.empty()) {
    pid_t pid = openers.front();
    // A pidfd becomes readable when the process exits: wait on it without polling in a loop.
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      // Once the deadline has passed the result is 0 without polling. The pid then stays listed,
      // so a later ReapOpeners can still collect it.
      int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
      ::close(fd);
      if (ready <= 0) return false;
    }
    int status = 0;
    // With a pidfd the process has already exited, so the blocking wait returns at once; without
    // one the call must not block.
    pid_t r = ::waitpid(pid, &status, fd >= 0 ? 0 : WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
      openers.erase(openers.begin());
    } else if (fd < 0) {
      return false;  // no pidfd and still running: cannot wait without a busy loop
    }
  }
  return true;
}

}  // namespace Platform
