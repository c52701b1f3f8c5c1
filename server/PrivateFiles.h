#pragma once
// Files and folders that hold identities, token hashes and keys are made owner-only from the
// moment they exist, whatever the umask: folders 0700, files 0600. Creating first and restricting
// afterwards would leave a window in which another local user can open them.
#include <filesystem>
#include <string_view>

namespace Corvel::Server {

class PrivateFiles {
 public:
  // Creates the folder (and any missing parents) with mode 0700. A folder that exists already is
  // left as it is: its owner chose its mode.
  static void CreateFolder(const std::filesystem::path& folder);
  // Makes an empty file with mode 0600 unless the file exists; an existing file keeps its mode.
  static void CreateFile(const std::filesystem::path& file);
  // Writes bytes to a new file next to `file` (created with O_CREAT|O_EXCL and `mode`), then
  // renames it over `file`, so readers never see a half-written file.
  static void WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                              unsigned mode);
  // Writes all of `bytes` to `fd`, again after EINTR and short writes; false, errno set, when a
  // write fails.
  static bool WriteAll(int fd, std::string_view bytes);
};

}  // namespace Corvel::Server
