#pragma once
// What a route answers: the status, headers and body in an httplib::Response (used here as a
// plain record), or, for long lists, a ChunkSource that makes the body while it is sent with
// chunked transfer encoding (the response's body is then unused).
#include <httplib.h>

#include <memory>

#include "server/ChunkSource.h"

namespace Corvel::Server {

struct HttpReply {
  httplib::Response response;
  std::unique_ptr<ChunkSource> chunks;
};

}  // namespace Corvel::Server
