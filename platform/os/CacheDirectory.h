#pragma once
// The app's cache directory: where its preference file and downloaded pictures live. Start-up
// puts the chosen directory into the setting "cache_dir"; without it the XDG cache directory
// ($XDG_CACHE_HOME, else $HOME/.cache) + "/corvel" is used.
#include <string>

namespace Platform {

class CacheDirectory {
 public:
  // The directory's path, without a trailing "/". Creates the directory (and its parents) when
  // missing; throws std::runtime_error naming the path when it cannot be created.
  static std::string Path();
  // Where the directory is when "cache_dir" is not set.
  static std::string DefaultPath();
};

}  // namespace Platform
