/*
 * Puts new content in place by filling a temporary file beside the target and renaming it over.
 * Replace creates, writes, flushes if durable, closes, then renames; a failure in any of these
 * steps throws through Fail and leaves the target's old content.
 */
#include "platform/os/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/os/StorageSync.h"

namespace Platform::FileReplace {
namespace {

std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void Fail(const std::string& what, const std::string& path, int error) {
  std::string hint;
  if (error == ENOSPC || error == EFBIG || error == EDQUOT) hint = "; free some disk space";
  if (error == EACCES || error == EPERM || error == EROFS)
    hint = "; check the directory's permissions";
  throw std::runtime_error("could not " + what + " '" + path + "': " + std::strerror(error) + hint);
}

void Replace(const std::string& path, std::string_view bytes, bool durable) {
  std::string tempPath = path + ".tmp.XXXXXX";
  // mkostemp overwrites the X's in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> pattern(tempPath.begin(), tempPath.end());
  pattern.push_back('\0');
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) Fail("create a temporary file beside", path, errno);
  tempPath.assign(pattern.data());

  // The error comes in as an argument because close and unlink may change errno. Once fd is -1,
  // the descriptor is not closed twice.
  auto abandon = [&](const std::string& what, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(tempPath.c_str());
    Fail(what, path, error);
  };

  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may be partial: if 4 of 10 bytes go out, the next pass sends 6 from offset 4.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("write", errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that after a power loss the target's name cannot point at
  // unwritten data.
  if (durable && ::fsync(fd) != 0) abandon("flush to disk", errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) abandon("close", errno);
  if (::rename(tempPath.c_str(), path.c_str()) != 0) abandon("replace", errno);
  StorageSync::AfterAtomicWrite();
  if (!durable) return;

  // The new content is in place; flushing the directory makes the rename itself durable. A
  // failure here cannot be undone and the content is already visible, so it is not an error.
  int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace Platform::FileReplace
