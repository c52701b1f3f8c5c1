#pragma once
#include <string>

namespace Corvel::Utility {

// Where the client keeps everything between runs: the platform's per-app cache directory. The
// platform may empty it at any time, so every file in it is optional.
struct ApplicationDataPath {
  static std::string cacheDir();
};

}  // namespace Corvel::Utility
