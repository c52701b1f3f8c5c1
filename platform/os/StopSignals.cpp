#include "platform/os/StopSignals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {
namespace {

volatile std::sig_atomic_t received = 0;
volatile pid_t frameThread = 0;
volatile std::sig_atomic_t endInputOnSignal = 0;

void OnSignal(int signal) {
  const int saved = errno;
  if (received == 0) received = signal;
  if (endInputOnSignal) {
    // open, dup2 and close are async-signal-safe.
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::close(null);
    }
  }
  // Wake the frame thread out of a blocking call; tgkill is a plain system call, safe here.
  const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  if (frameThread != 0 && self != frameThread) {
    ::syscall(SYS_tgkill, ::getpid(), frameThread, signal);
  }
  errno = saved;
}

}  // namespace

void StopSignals::Install(bool endInput) {
  received = 0;
  endInputOnSignal = endInput ? 1 : 0;
  frameThread = static_cast<pid_t>(::syscall(SYS_gettid));
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

int StopSignals::Received() {
  return received;
}

void StopSignals::Finish() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  frameThread = 0;
  if (const int signal = received; signal != 0) {
    received = 0;
    std::raise(signal);
  }
}

}  // namespace Platform
