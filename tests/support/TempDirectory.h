#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. Tests give each client process its own (its cache directory also names its
// deep-link socket, so parallel tests never meet).
#include <filesystem>
#include <string>

namespace Corvel::Testing {

class TempDirectory {
 public:
  // "corvel-<prefix>-XXXXXX". Throws std::runtime_error when it cannot be made.
  explicit TempDirectory(const std::string& prefix = "test");
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace Corvel::Testing
