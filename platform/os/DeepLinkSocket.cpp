/*
 * Turns a cache directory into the path of a Unix socket. PathFor reduces the directory to one
 * spelling, hashes it and places the name under Directory(), which takes XDG_RUNTIME_DIR when that
 * passes the privacy test and otherwise makes or vets a per-user directory under the temp root.
 * Nothing is stored between calls: two processes agree on a path because they start from the same
 * user, environment and cache directory.
 */
#include "platform/os/DeepLinkSocket.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/os/Sha256.h"

namespace Platform {
namespace {

// A directory that is ours alone: a real directory (not a link), owned by us, closed to others.
bool IsPrivateDirectory(const std::string& path) {
  struct stat info {};
  // 077 masks every group and other permission bit: 0700 passes, while 0750 leaves 050 and fails.
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string PrivateTempDirectory() {
  const std::string dir = TempRoot() + "/corvel-" + std::to_string(::getuid());
  // EEXIST is the usual case after a first run. It says nothing about who made the entry, so the
  // checks below decide whether it may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create the directory for deep-link sockets '" + dir +
                             "': " + std::strerror(errno) + "; set XDG_RUNTIME_DIR or TMPDIR");
  }
  struct stat info {};
  // lstat does not follow a symbolic link, so a link under this name is refused instead of its
  // target being judged.
  if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw std::runtime_error("'" + dir +
                             "' is not a directory; remove it, or set XDG_RUNTIME_DIR or TMPDIR");
  }
  if (info.st_uid != ::getuid()) {
    throw std::runtime_error("'" + dir + "' belongs to another user (uid " +
                             std::to_string(info.st_uid) +
                             "); remove it, or set XDG_RUNTIME_DIR or TMPDIR");
  }
  // Ours, but opened up by someone: close it again before trusting it.
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot make '" + dir + "' private: " + std::strerror(errno));
  }
  return dir;
}

}  // namespace

std::string DeepLinkSocket::Directory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateDirectory(runtime)) {
    std::string dir = runtime;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  return PrivateTempDirectory();
}

std::string DeepLinkSocket::PathFor(const std::string& cacheDirectory) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(cacheDirectory, error);
  // If the path cannot be resolved, the text as given is hashed. Trailing slashes are cut so that
  // "/a/cache/" and "/a/cache" name the same socket.
  std::string identity = error ? cacheDirectory : canonical.string();
  while (identity.size() > 1 && identity.back() == '/') identity.pop_back();
  // 16 hex digits are the first 8 bytes of the digest, which keeps the name short for the limit
  // below.
  const std::string hash = Sha256::Hex(Sha256::Digest(identity), false).substr(0, 16);
  const std::string path = Directory() + "/corvel-" + hash + ".sock";
  // The comparison is >= because sun_path must also hold the terminating null.
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    throw std::runtime_error("the deep-link socket path '" + path + "' is longer than " +
                             std::to_string(sizeof(sockaddr_un::sun_path) - 1) +
                             " bytes; set XDG_RUNTIME_DIR or TMPDIR to a shorter directory");
  }
  return path;
}

}  // namespace Platform
