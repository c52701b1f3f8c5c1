#pragma once
// The listening end of the instance socket (see DeepLinkSocket): later `corvel <link>` processes
// connect, write one link and a newline, and close. Poll, called once a frame by an engine pump,
// accepts and reads without blocking and hands every complete link to the receiver, so links
// arrive on the frame thread.
//
// Hazards it handles: a peer of another user (SO_PEERCRED) is closed unheard; a link longer than
// the cap, or text that is not a link of the app's scheme, is dropped and logged (without its
// query); a connection that sends nothing within the idle time-out is closed; a socket file left
// by a crashed instance (nobody accepts on it) is replaced, while a live one is left alone.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/DeepLinkReceiver.h"

namespace Platform {

class DeepLinkListener {
 public:
  struct Options {
    std::size_t maxLinkBytes = DeepLinkReceiver::kMaxLinkBytes;
    std::int64_t idleTimeoutMicros = 2'000'000;
    // Real time in microseconds (steady clock when empty): tests drive it.
    std::function<std::int64_t()> clock;
    // Where links go (DeepLinkReceiver::Instance().Deliver when empty).
    std::function<void(const std::string&)> deliver;
    // The scheme links must have (DeepLinkReceiver::Scheme() when empty).
    std::string scheme;
  };
  enum class Status { Listening, AnotherInstance };

  DeepLinkListener(std::string path, Options options);
  explicit DeepLinkListener(std::string path) : DeepLinkListener(std::move(path), Options{}) {}
  ~DeepLinkListener();
  DeepLinkListener(const DeepLinkListener&) = delete;
  DeepLinkListener& operator=(const DeepLinkListener&) = delete;

  // Binds and listens. AnotherInstance when a live instance already listens there (this one then
  // hears nothing). Throws std::runtime_error naming the path when the socket cannot be made.
  Status Listen();
  // Accepts waiting connections, reads what has arrived, delivers complete links.
  void Poll();
  const std::string& Path() const { return path_; }
  std::size_t OpenConnections() const { return connections_.size(); }

 private:
  struct Connection {
    int fd;
    std::int64_t deadline;
    std::string data;
  };
  std::int64_t Now() const;
  void Accept();
  // Reads what is there; true when the connection is finished (a link, an error, or too long).
  bool Read(Connection& c, std::vector<std::string>& links);
  void Finish(const std::string& text, std::vector<std::string>& links);

  std::string path_;
  Options options_;
  int fd_ = -1;
  ino_t inode_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace Platform
