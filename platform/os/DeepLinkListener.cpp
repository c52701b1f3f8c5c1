/*
 * Owns the socket of the running instance and turns what other processes write to it into
 * delivered links. Listen claims the path, replacing a dead socket file or reporting a live
 * instance. Each Poll then accepts new connections, reads the open ones without blocking and
 * delivers the finished links. A connection carries one link and may stay in connections_ over
 * several polls, until the link is complete, reading fails or the deadline passes. Poll does
 * nothing while fd_ is negative.
 */
#include "platform/os/DeepLinkListener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/os/SafeUrl.h"

namespace Platform {
namespace {

// Bounds the accepting done in one Poll; further connections wait in the backlog for the next one.
constexpr int kMaxAcceptsPerPoll = 16;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    throw std::runtime_error("the deep-link socket path '" + path + "' is too long for a socket");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Whether something accepts connections at `path` now. A refused connection means the file was
// left by an instance that is gone.
bool SomeoneListens(const sockaddr_un& address) {
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  int r = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  // On a non-blocking Unix socket EAGAIN means the backlog is full, which still proves that a
  // listener exists.
  bool live = r == 0 || errno == EAGAIN || errno == EINPROGRESS;
  ::close(probe);
  return live;
}

}  // namespace

DeepLinkListener::DeepLinkListener(std::string path, Options options)
    : path_(std::move(path)), options_(std::move(options)) {}

DeepLinkListener::~DeepLinkListener() {
  for (Connection& c : connections_) ::close(c.fd);
  if (fd_ >= 0) {
    ::close(fd_);
    // Remove the file only if it is still ours: a later instance may have replaced it.
    struct stat info {};
    // The inode recorded by Listen identifies the file, since a successor's socket would have the
    // same path.
    if (::lstat(path_.c_str(), &info) == 0 && info.st_ino == inode_) ::unlink(path_.c_str());
  }
}

std::int64_t DeepLinkListener::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

DeepLinkListener::Status DeepLinkListener::Listen() {
  const sockaddr_un address = AddressOf(path_);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error(std::string("cannot make a socket: ") + std::strerror(errno));
  // Two new instances may find the same stale file: whoever binds first wins, the other sees a
  // live listener on its next try.
  for (int attempt = 0;; ++attempt) {
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) break;
    const int error = errno;
    struct stat info {};
    // Only an occupied path is worth another try. Attempts 0 to 2 may each remove a stale file; a
    // fourth failed bind throws.
    if (error != EADDRINUSE || attempt == 3) {
      ::close(fd);
      throw std::runtime_error("cannot listen for deep links at '" + path_ +
                               "': " + std::strerror(error));
    }
    // Something other than a socket is never unlinked, as it may be a user's file.
    if (::lstat(path_.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode)) {
      ::close(fd);
      throw std::runtime_error("'" + path_ +
                               "' is in the way of the deep-link socket and is not "
                               "a socket; remove it");
    }
    if (SomeoneListens(address)) {
      ::close(fd);
      return Status::AnotherInstance;
    }
    Log::Info("deep links: replacing the socket left by an instance that is gone");
    ::unlink(path_.c_str());
  }
  // The directory already keeps others out; the file's mode says the same.
  ::chmod(path_.c_str(), 0600);
  if (::listen(fd, 16) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(path_.c_str());
    throw std::runtime_error("cannot listen for deep links at '" + path_ +
                             "': " + std::strerror(error));
  }
  struct stat info {};
  // Remembered so that the destructor can tell this socket file from a later one.
  if (::lstat(path_.c_str(), &info) == 0) inode_ = info.st_ino;
  fd_ = fd;
  return Status::Listening;
}

void DeepLinkListener::Accept() {
  for (int i = 0; i < kMaxAcceptsPerPoll; ++i) {
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
        Log::Warning(std::string("deep links: accept failed: ") + std::strerror(errno));
      }
      return;
    }
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel supplies the peer's uid, so the sender cannot choose it; nothing is read from a
    // connection before this check.
    if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
      Log::Warning("deep links: refused a connection from another user (uid " +
                   std::to_string(peer.uid) + ")");
      ::close(c);
      continue;
    }
    // The deadline is set once and not moved by arriving bytes, so a sender that trickles data is
    // cut off too.
    connections_.push_back({c, Now() + options_.idleTimeoutMicros, {}});
  }
}

// Only text that is a link of the expected scheme is queued; anything else is logged through
// SafeUrl::ForLog and dropped.
void DeepLinkListener::Finish(const std::string& text, std::vector<std::string>& links) {
  const std::string scheme = options_.scheme.empty() ? DeepLinkReceiver::Scheme() : options_.scheme;
  if (DeepLinkReceiver::IsLinkOf(text, scheme)) {
    links.push_back(text);
  } else {
    Log::Warning("deep links: ignored a forwarded text that is not a " + scheme +
                 ": link: " + SafeUrl::ForLog(text));
  }
}

// Returns true when the connection is finished, whether with a link or not, and Poll should close
// it; false keeps it, with its partial data, for the next Poll.
bool DeepLinkListener::Read(Connection& c, std::vector<std::string>& links) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(c.fd, buffer, sizeof(buffer));
    if (n > 0) {
      c.data.append(buffer, std::size_t(n));
      if (std::size_t nl = c.data.find('\n'); nl != std::string::npos) {
        // Checked before the size limit because the newline does not count: with a limit of 100, a
        // 100-byte link plus newline makes 101 bytes and is still accepted.
        if (nl <= options_.maxLinkBytes) {
          Finish(c.data.substr(0, nl), links);
          return true;
        }
      }
      // Also catches a newline found beyond the limit, and keeps the buffer to the limit plus at
      // most one 4096-byte read.
      if (c.data.size() > options_.maxLinkBytes) {
        Log::Warning("deep links: dropped a forwarded link longer than " +
                     std::to_string(options_.maxLinkBytes) + " bytes");
        return true;
      }
      continue;
    }
    if (n == 0) {
      // A sender that closes without a newline still gets its text considered; one that sent
      // nothing is dropped silently.
      if (!c.data.empty()) Finish(c.data, links);
      return true;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    Log::Warning(std::string("deep links: reading a forwarded link failed: ") +
                 std::strerror(errno));
    return true;
  }
  // Reached only when no more bytes are waiting, so a link that has fully arrived is taken even
  // after its deadline.
  if (Now() > c.deadline) {
    Log::Warning("deep links: closed a connection that sent no link in time");
    return true;
  }
  return false;
}

void DeepLinkListener::Poll() {
  if (fd_ < 0) return;
  Accept();
  std::vector<std::string> links;
  std::erase_if(connections_, [&](Connection& c) {
    if (!Read(c, links)) return false;
    ::close(c.fd);
    return true;
  });
  // Delivered after the bookkeeping: a handler may do anything, including polling again.
  for (const std::string& link : links) {
    if (options_.deliver) {
      options_.deliver(link);
    } else {
      DeepLinkReceiver::Instance().Deliver(link);
    }
  }
}

}  // namespace Platform
