#pragma once
// Every address under /api/: reads the path segments and query values, calls the store and writes
// the answer envelope. A success is 200 with "status" "OK" and the payload under "data" or
// "result"; a Refusal becomes its HTTP status with "status" "NG" and a "message", so no client
// mistakes it for a success. The login check is the exception the clients rely on: a token that is
// not signed in is 200 with "data" false. Unknown addresses are 404.
#include <httplib.h>

#include <map>
#include <string>
#include <vector>

#include "server/GameStore.h"
#include "server/HttpReply.h"

namespace Corvel::Server {

class ApiRouter {
 public:
  ApiRouter(GameStore& store, std::string appVersion, double pictureMegabytes);

  void Handle(const httplib::Request& request, HttpReply& reply);
  // True for the addresses whose GET only reads (the catalogue, lists, records, the version):
  // the only ones a HEAD may run. `path` is the request's path, "/api/" included.
  static bool IsReadOnly(std::string_view path);

 private:
  nlohmann::json Dispatch(const std::vector<std::string>& path, const httplib::Request& request,
                          std::string& payloadKey);

  GameStore& store_;
  std::string appVersion_;
  double pictureMegabytes_;
  std::shared_ptr<const std::string> cardsAnswer_;
};

}  // namespace Corvel::Server
