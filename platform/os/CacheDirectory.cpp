#include "platform/os/CacheDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/core/Settings.h"

namespace Platform {
namespace {

const char* const WhatToDo =
    "pass a writable directory of your own with --cache-dir or CORVEL_CACHE_DIR";

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw std::runtime_error("cannot use the cache directory '" + path + "': " + why + "; " +
                           WhatToDo);
}

// The fallback lies in the temporary directory, where every user may create entries: another
// user could have made it first (to read the preference file and its token, or to plant files),
// or put a symbolic link there. So it is made private, and one that is not exactly a directory
// of this user's is refused.
void MakePrivate(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Refuse(path, std::strerror(errno));
  // O_NOFOLLOW: a symbolic link in its place is refused, not followed.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == ELOOP || error == ENOTDIR) {
      Refuse(path, "it is not a directory (a symbolic link or a file is in its place)");
    }
    Refuse(path, std::strerror(error));
  }
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (info.st_uid != ::geteuid()) {
    problem = "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    problem = std::string("it cannot be made private: ") + std::strerror(errno);
  }
  ::close(fd);
  if (!problem.empty()) Refuse(path, problem);
}

}  // namespace

std::string CacheDirectory::FallbackPath() {
  return (std::filesystem::temp_directory_path() / ("corvel-cache-" + std::to_string(::geteuid())))
      .string();
}

std::string CacheDirectory::DefaultPath() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/corvel";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.cache/corvel";
  // No home at all (a bare service account): a per-user temporary place is better than failing.
  return FallbackPath();
}

std::string CacheDirectory::Path() {
  std::string path = Settings::Find("cache_dir").value_or(std::string());
  if (path.empty()) path = DefaultPath();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == FallbackPath()) {
    MakePrivate(path);
    return path;
  }
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path)) {
    Refuse(path, error ? error.message() : std::string("not a directory"));
  }
  return path;
}

}  // namespace Platform
