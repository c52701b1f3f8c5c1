#include "platform/os/CacheDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/core/Settings.h"

namespace Platform {

std::string CacheDirectory::DefaultPath() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/corvel";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.cache/corvel";
  // No home at all (a bare service account): a per-user temporary place is better than failing.
  return (std::filesystem::temp_directory_path() / "corvel-cache").string();
}

std::string CacheDirectory::Path() {
  std::string path = Settings::Find("cache_dir").value_or(std::string());
  if (path.empty()) path = DefaultPath();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path)) {
    throw std::runtime_error("cannot use the cache directory '" + path +
                             "': " + (error ? error.message() : std::string("not a directory")) +
                             "; pass a writable one with --cache-dir or CORVEL_CACHE_DIR");
  }
  return path;
}

}  // namespace Platform
