#pragma once
// The body of a large answer, made piece by piece while it is sent: the connection asks for the
// next piece only when the previous one has been written, so a list of any length costs the
// memory of one piece at a time, however slowly the client reads. Next runs on a worker thread
// (it may read the database), never on the network thread, and never on two threads at once.
#include <string>

namespace Corvel::Server {

class ChunkSource {
 public:
  virtual ~ChunkSource() = default;
  // Replaces `out` with the next piece; returns false (and leaves `out` empty) after the last.
  // An exception ends the answer early: the connection is closed without the final chunk, so
  // the client sees a broken answer rather than a short list.
  virtual bool Next(std::string& out) = 0;
};

}  // namespace Corvel::Server
