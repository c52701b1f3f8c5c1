#pragma once
// What a route answers: the status, headers and body in an httplib::Response (used here as a
// plain record), or, for long lists, a ChunkSource that makes the body while it is sent with
// chunked transfer encoding, or a body shared between answers (the response's body is then
// unused).
#include <httplib.h>

#include <memory>
#include <string>

#include "server/ChunkSource.h"

namespace Corvel::Server {

struct HttpReply {
  httplib::Response response;
  std::unique_ptr<ChunkSource> chunks;
  // A body shared with other answers (the catalogue, a cached picture), sent without a copy.
  std::shared_ptr<const std::string> shared;
};

}  // namespace Corvel::Server
