/*
 * Turns a request path into a regular file below one root folder, reads it whole and hands it out
 * as a shared body, keeping smaller files in memory. Serve looks in the cache first and on a miss
 * calls Load, which gets the real path from Resolve. Serve changes the cache and its byte count
 * together under the exclusive lock, while the disk is read with no lock held.
 */
#include "server/PictureHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Corvel::Server {

PictureHost::PictureHost(std::filesystem::path root) {
  std::filesystem::create_directories(root);
  // canonical needs an existing folder, hence the creation first; Resolve compares against this
  // link-free form.
  root_ = std::filesystem::canonical(root);
}

std::optional<std::filesystem::path> PictureHost::Resolve(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return std::nullopt;
  std::filesystem::path relative;
  std::size_t start = 0;
  // With <= a trailing slash still yields an empty last segment and is refused: "a/" has size 2,
  // and start reaches 2.
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    auto segment = path.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    relative /= std::string(segment);
    start = slash + 1;
  }
  std::error_code error;
  auto resolved = std::filesystem::canonical(root_ / relative, error);
  if (error) return std::nullopt;
  // Symlinks are resolved above: the real file must still be below the folder.
  auto rootText = root_.native() + "/";
  // The slash ending rootText keeps siblings out: with root /srv/pics, /srv/pics2/a.png does not
  // match.
  if (resolved.native().compare(0, rootText.size(), rootText) != 0) return std::nullopt;
  if (!std::filesystem::is_regular_file(resolved, error)) return std::nullopt;
  return resolved;
}

std::optional<PictureHost::Picture> PictureHost::Load(std::string_view path) const {
  auto file = Resolve(path);
  if (!file) return std::nullopt;
  int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  auto bytes = std::make_shared<std::string>();
  bool ok = ::fstat(fd, &info) == 0;
  if (ok) {
    bytes->resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (ok && done < bytes->size()) {
      ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      // Zero means the file ended before the size fstat gave, so the load fails instead of
      // returning zero-padded bytes.
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  auto extension = file->extension().string();
  const char* type = "application/octet-stream";
  if (extension == ".jpg" || extension == ".jpeg") type = "image/jpeg";
  if (extension == ".png") type = "image/png";
  return Picture{std::move(bytes), type};
}

void PictureHost::Serve(const httplib::Request& request, HttpReply& reply) {
  std::optional<Picture> picture;
  {
    std::shared_lock lock(mutex_);
    auto found = cache_.find(request.path);
    if (found != cache_.end()) picture = found->second;
  }
  if (!picture) {
    picture = Load(request.path);
    if (picture && picture->bytes->size() <= kCacheFileBytes) {
      std::unique_lock lock(mutex_);
      // Two misses may load the same path at once; emplace then fails for the second, so the bytes
      // are counted once. A picture that exceeds the budget is still served, just not kept.
      if (cachedBytes_ + picture->bytes->size() <= kCacheBytes &&
          cache_.emplace(request.path, *picture).second) {
        cachedBytes_ += picture->bytes->size();
      }
    }
  }
  auto& response = reply.response;
  if (!picture) {
    response.status = 404;
    response.set_content("Not found\n", "text/plain; charset=utf-8");
    return;
  }
  response.status = 200;
  response.set_header("Content-Type", picture->type);
  reply.shared = picture->bytes;
}

std::uintmax_t PictureHost::TotalBytes() const {
  std::uintmax_t total = 0;
  std::error_code error;
  // A root that cannot be opened gives an end iterator, so the sum stays 0.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, error)) {
    if (entry.is_regular_file(error)) total += entry.file_size(error);
  }
  return total;
}

}  // namespace Corvel::Server
