/*
 * Builds the JSON answer chunk by chunk: an empty list still yields one complete envelope, and the
 * call after it returns false.
 */
#include "server/JsonListStream.h"

namespace Corvel::Server {

bool JsonListStream::Next(std::string& out) {
  out.clear();
  if (done_) return false;
  if (!started_) {
    started_ = true;
    out += R"({"data":[)";
  }
  bool more = true;
  while (out.size() < kChunkBytes && (more = page_(out, first_))) {
  }
  if (!more) {
    out += R"(],"message":"","status":"OK"})";
    done_ = true;
  }
  return true;
}

}  // namespace Corvel::Server
