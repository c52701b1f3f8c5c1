#pragma once
// Replaces a file's whole content so that a crash, a kill or a full disk at any moment leaves
// either the old content or the new one, never a mix or a truncated file: the bytes go to a
// temporary file in the same directory (a rename is atomic only within one file system), which
// is flushed to disk, renamed over the target, and then the directory itself is flushed so the
// rename survives a power loss.
//
// A crash between creating and renaming the temporary file leaves it behind as
// "<name>.tmp.XXXXXX"; it is never read, and a cache clearing removes it.
#include <string>
#include <string_view>

namespace Platform {

class AtomicFile {
 public:
  // Throws std::runtime_error naming the file and the system's reason when any step fails; the
  // target is then untouched and the temporary file removed. The new file gets mode 0600: what
  // the app keeps is its own.
  static void Write(const std::string& path, std::string_view bytes);

  // The whole content of a file, or throws std::runtime_error naming it and the reason.
  static std::string ReadAll(const std::string& path);
};

}  // namespace Platform
