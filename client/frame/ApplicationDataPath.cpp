/*
 * Hands the platform's cache directory path to callers without altering or storing it.
 */
#include "client/frame/ApplicationDataPath.h"

#include "platform/os/CacheDirectory.h"

namespace Corvel::Utility {

std::string ApplicationDataPath::cacheDir() {
  return Platform::CacheDirectory::Path();
}

}  // namespace Corvel::Utility
