#include "server/LineWriter.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace Corvel::Server {

void LineWriter::Write(std::string_view line) const {
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line);
  whole.push_back('\n');
  std::size_t written = 0;
  // A pipe or file takes a short line whole; the loop covers partial writes of very long ones.
  while (written < whole.size()) {
    ssize_t n = ::write(fd_, whole.data() + written, whole.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace Corvel::Server
