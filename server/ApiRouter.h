#pragma once
// Every address under /api/: reads the path segments and query values, calls the store and writes
// the answer envelope. A success is 200 with "status" "OK" and the payload under "data" or
// "result"; a Refusal becomes its HTTP status with "status" "NG" and a "message", so no client
// mistakes it for a success. The login check is the exception the clients rely on: a token that is
// not signed in is 200 with "data" false. Unknown addresses are 404.
//
// A draw of a series sold at the app stores carries the purchase's "transaction_id" and
// "receipt" after its other parameters; the receipt is checked (ReceiptVerifier) before the
// store draws, and the store draws at most once per transaction id.
#include <httplib.h>

#include <map>
#include <string>
#include <vector>

#include "server/GameStore.h"
#include "server/HttpReply.h"
#include "server/ReceiptVerifier.h"

namespace Corvel::Server {

class ApiRouter {
 public:
  ApiRouter(GameStore& store, const ReceiptVerifier& receipts, std::string appVersion,
            double pictureMegabytes);

  void Handle(const httplib::Request& request, HttpReply& reply);
  // True for the addresses whose GET only reads (the catalogue, lists, records, the version):
  // the only ones a HEAD may run. `path` is the request's path, "/api/" included.
  static bool IsReadOnly(std::string_view path);

 private:
  nlohmann::json Dispatch(const std::vector<std::string>& path, const httplib::Request& request,
                          std::string& payloadKey);

  nlohmann::json Draw(const httplib::Request& request, const std::string& token);

  GameStore& store_;
  const ReceiptVerifier& receipts_;
  std::string appVersion_;
  double pictureMegabytes_;
  std::shared_ptr<const std::string> cardsAnswer_;
};

}  // namespace Corvel::Server
