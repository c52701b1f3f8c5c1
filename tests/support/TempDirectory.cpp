/*
 * The constructor has mkdtemp create a uniquely named directory, and path_ carries that name to
 * the destructor's cleanup.
 */
#include "tests/support/TempDirectory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace Corvel::Testing {

TempDirectory::TempDirectory(const std::string& prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("corvel-" + prefix + "-XXXXXX")).string();
  // Overwrites the X's in place, so pattern must be writable and afterwards holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory like " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // With an error_code, a failed removal doesn't throw, which in a destructor would terminate the
  // process.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace Corvel::Testing
