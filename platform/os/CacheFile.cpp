/*
 * Delegates to FileReplace::Replace with false where AtomicFile::Write passes true.
 */
#include "platform/os/CacheFile.h"

#include "platform/os/FileReplace.h"

namespace Platform {

void CacheFile::Replace(const std::string& path, std::string_view bytes) {
  FileReplace::Replace(path, bytes, false);
}

}  // namespace Platform
