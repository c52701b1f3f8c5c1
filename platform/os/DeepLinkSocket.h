#pragma once
// Where an instance of the app listens for forwarded deep links: a Unix socket in a directory
// only this user can enter. The name comes from the cache directory, so instances with different
// cache directories (parallel test runs) never meet, while a second process of the same user with
// the same settings finds the first:
//   $XDG_RUNTIME_DIR/corvel-<hash of the cache directory>.sock
// or, without a usable XDG_RUNTIME_DIR, the same name in $TMPDIR (else /tmp) + "/corvel-<uid>",
// a 0700 directory created here. That directory is refused when it is not a real directory owned
// by this user: another user could otherwise read the links or plant a socket.
#include <string>

namespace Platform {

class DeepLinkSocket {
 public:
  // The socket's path for a cache directory. Creates the per-user directory when needed. Throws
  // std::runtime_error saying what to do when no safe directory can be had or the path would not
  // fit a socket address (107 bytes).
  static std::string PathFor(const std::string& cacheDirectory);
  // The directory of the sockets (created when missing), by the rules above.
  static std::string Directory();
};

}  // namespace Platform
