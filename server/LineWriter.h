#pragma once
// Writes log lines to a file descriptor, each line with its line feed in one write(2), so lines
// from concurrent requests never interleave (an ostream writes a line and its feed separately,
// and std::cerr flushes after every piece). Safe to call from any thread; a line that cannot be
// written is dropped, never retried forever.
#include <string_view>

namespace Corvel::Server {

class LineWriter {
 public:
  explicit LineWriter(int fd) : fd_(fd) {}
  void Write(std::string_view line) const;

 private:
  int fd_;
};

}  // namespace Corvel::Server
