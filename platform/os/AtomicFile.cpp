/*
 * Leaves writing to FileReplace, whose Fail also reports the errors of ReadAll, which reads in
 * chunks until end of file.
 */
#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/FileReplace.h"

namespace Platform {

using FileReplace::Fail;

void AtomicFile::Write(const std::string& path, std::string_view bytes) {
  FileReplace::Replace(path, bytes, true);
}

std::string AtomicFile::ReadAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", path, errno);
  std::string content;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno, and the message must give the reason the
      // read failed.
      int error = errno;
      ::close(fd);
      Fail("read", path, error);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

}  // namespace Platform
