/*
 * Connects to the running instance's socket, checks who is listening and writes one link ended by
 * a newline. A missing or dead socket is an ordinary result, NoInstance; the other failures throw.
 * The descriptor is held by a small owner class, so it is closed on each of these ways out.
 */
#include "platform/os/DeepLinkForwarder.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Platform {
namespace {

// Sole owner of a descriptor. Copying is deleted because two owners would close the same number
// twice, perhaps after it was reused.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void Fail(const std::string& what, int error) {
  throw std::runtime_error("could not hand the link to the running instance: " + what + ": " +
                           std::strerror(error) +
                           "; if it is stuck, stop it, or start this one with another --cache-dir");
}

}  // namespace

DeepLinkForwarder::Result DeepLinkForwarder::Forward(const std::string& socketPath,
                                                     const std::string& link,
                                                     std::chrono::milliseconds bound) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equality is refused too, since the terminating NUL needs a byte: with Linux's 108-byte
  // sun_path the longest path is 107.
  if (socketPath.size() >= sizeof(address.sun_path)) {
    throw std::runtime_error("the deep-link socket path '" + socketPath + "' is too long");
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) Fail("socket", errno);
  // Bounds both the connect (a full backlog) and the write.
  timeval timeout{};
  timeout.tv_sec = bound.count() / 1000;
  // The remainder in milliseconds becomes microseconds: 1500 ms gives 1 s and 500000 us.
  timeout.tv_usec = (bound.count() % 1000) * 1000;
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return Result::NoInstance;
    Fail("connect to " + socketPath, errno);
  }
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) Fail("peer", errno);
  if (peer.uid != ::getuid()) {
    throw std::runtime_error("the process listening at '" + socketPath +
                             "' belongs to another user (uid " + std::to_string(peer.uid) +
                             "); the link was not sent");
  }
  const std::string message = link + "\n";
  // A stream socket may take only part of the message, so the loop resumes from the count already
  // sent.
  std::size_t sent = 0;
  while (sent < message.size()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error; otherwise SIGPIPE would by default end
    // the process.
    ssize_t n = ::send(fd.Get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("send", errno);
    }
    sent += std::size_t(n);
  }
  ::shutdown(fd.Get(), SHUT_WR);
  return Result::Forwarded;
}

}  // namespace Platform
