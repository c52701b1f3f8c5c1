/*
 * Creates folders and files with their restrictive mode passed to the creating system call, and
 * replaces file contents through a temporary file and a rename. Failures of the system calls
 * become exceptions carrying the errno text, except in WriteAll, which reports false and leaves
 * the descriptor open for its caller to close.
 */
#include "server/PrivateFiles.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Corvel::Server {

namespace {

std::string Reason() {
  return std::strerror(errno);
}

}  // namespace

void PrivateFiles::CreateFolder(const std::filesystem::path& folder) {
  if (folder.empty() || std::filesystem::is_directory(folder)) return;
  auto parent = folder.parent_path();
  // Parents come first: for a/b/c with only a present, b is made and then c. The comparison with
  // folder ends the recursion at the root, which is its own parent.
  if (!parent.empty() && parent != folder) CreateFolder(parent);
  // mkdir's mode is reduced by the umask, but 0700 only loses bits a umask never removes.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error(fmt::format("cannot create the folder {}: {} (check its parent)",
                                         folder.string(), Reason()));
  }
}

void PrivateFiles::CreateFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // O_EXCL makes the existence test and the creation one step, so an existing file is neither
    // truncated nor changed.
    if (errno == EEXIST) return;
    throw std::runtime_error(
        fmt::format("cannot create {}: {} (check that the data directory is writable)",
                    file.string(), Reason()));
  }
  ::close(fd);
}

bool PrivateFiles::WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

void PrivateFiles::WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                                   unsigned mode) {
  unsigned char random[8];
  if (RAND_bytes(random, sizeof random) != 1) {
    throw std::runtime_error("cannot write " + file.string() + ": no random numbers");
  }
  std::filesystem::path temporary = file;
  // Eight random bytes become 16 hex digits, as in "name.0123456789abcdef.tmp". The name stays in
  // the target's folder because rename cannot cross file systems.
  temporary += fmt::format(".{:02x}.tmp", fmt::join(random, random + sizeof random, ""));
  // O_EXCL: never reuse (or follow a symlink planted at) an existing name.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  static_cast<mode_t>(mode));
  if (fd < 0) {
    throw std::runtime_error(
        fmt::format("cannot write {}: {} (check that the data directory is writable)",
                    file.string(), Reason()));
  }
  bool ok = WriteAll(fd, bytes);
  // The call stands before "&& ok" so that fsync and close run even after a failed write;
  // otherwise the descriptor would leak. Syncing before the rename puts the bytes on disk before
  // the name points to them.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
    // Taken before unlink, which may overwrite errno.
    std::string reason = Reason();
    ::unlink(temporary.c_str());
    throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), reason));
  }
}

}  // namespace Corvel::Server
