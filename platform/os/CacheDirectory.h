#pragma once
// The app's cache directory: where its preference file and downloaded pictures live. Start-up
// puts the chosen directory into the setting "cache_dir"; without it the XDG cache directory
// ($XDG_CACHE_HOME, else $HOME/.cache) + "/corvel" is used, and without a home either a private
// directory of this user's in the temporary directory.
//
// Hazard: the temporary directory is shared by every user. The fallback there carries the user
// id in its name, is created with mode 0700, and is refused when it is not a real directory of
// this user's (another user made it first, or a symbolic link stands in its place).
#include <string>

namespace Platform {

class CacheDirectory {
 public:
  // The directory's path, without a trailing "/". Creates the directory (and its parents) when
  // missing; throws std::runtime_error naming the path when it cannot be created.
  static std::string Path();
  // Where the directory is when "cache_dir" is not set.
  static std::string DefaultPath();
  // The last resort of DefaultPath: "<temporary directory>/corvel-cache-<user id>".
  static std::string FallbackPath();
};

}  // namespace Platform
