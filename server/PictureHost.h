#pragma once
// Serves the card pictures: every request path outside /api/ and /auth/ names a file below the
// picture folder. A path is refused (404) unless every segment is a plain name: no "..", no ".",
// no empty segment, no backslash or NUL, after percent-decoding; and the file, with symlinks
// resolved, must lie inside the folder. Leading slashes are dropped, so a doubled slash after the
// host still finds the file.
//
// The pictures are written once, on the first start, and never change while the server runs, so
// a file found once is kept in memory (up to kCacheBytes in all, files up to kCacheFileBytes) and
// later requests for the same path are answered from there, with no path resolution, stat or
// read. Safe to use from several threads.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/HttpReply.h"

namespace Corvel::Server {

class PictureHost {
 public:
  static constexpr std::size_t kCacheBytes = 64 << 20;
  static constexpr std::size_t kCacheFileBytes = 1 << 20;

  explicit PictureHost(std::filesystem::path root);

  // The file a decoded request path names, or nullopt when it must be refused.
  std::optional<std::filesystem::path> Resolve(std::string_view path) const;
  void Serve(const httplib::Request& request, HttpReply& reply);
  // Total size in bytes of every regular file below the folder.
  std::uintmax_t TotalBytes() const;

 private:
  struct Picture {
    std::shared_ptr<const std::string> bytes;
    const char* type;
  };
  std::optional<Picture> Load(std::string_view path) const;

  std::filesystem::path root_;  // canonical
  std::shared_mutex mutex_;
  std::unordered_map<std::string, Picture> cache_;
  std::size_t cachedBytes_ = 0;
};

}  // namespace Corvel::Server
