#pragma once
// Serves the card pictures: every request path outside /api/ and /auth/ names a file below the
// picture folder. A path is refused (404) unless every segment is a plain name: no "..", no ".",
// no empty segment, no backslash or NUL, after percent-decoding; and the file, with symlinks
// resolved, must lie inside the folder. Leading slashes are dropped, so a doubled slash after the
// host still finds the file.
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace Corvel::Server {

class PictureHost {
 public:
  explicit PictureHost(std::filesystem::path root);

  // The file a decoded request path names, or nullopt when it must be refused.
  std::optional<std::filesystem::path> Resolve(std::string_view path) const;
  void Serve(const httplib::Request& request, httplib::Response& response) const;
  // Total size in bytes of every regular file below the folder.
  std::uintmax_t TotalBytes() const;

 private:
  std::filesystem::path root_;  // canonical
};

}  // namespace Corvel::Server
