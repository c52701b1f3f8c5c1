#pragma once
// The gacha draw, made for the signed-in user (identified by the access token alone), and a
// series' rates and line-up.
// Every operation returns at once; the payload arrives through `callback` on a later frame, or
// the failure text through `error` after the server-failure popup. Either may be empty.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/IGachaInfo.h"
#include "client/api/records/IHoldingCard.h"
#include "client/api/records/IUser.h"

namespace Corvel::Scripts::Controller {

class GachaController {
 public:
  using ErrorCallback = std::function<void(const std::string&)>;
  using HoldingsCallback =
      std::function<void(std::vector<std::shared_ptr<const Data::Entity::IHoldingCard>>)>;
  using InfoCallback = std::function<void(std::shared_ptr<const Data::Entity::IGachaInfo>)>;

  // `user` does not enter the request: the token identifies who draws.
  static void Request(const Data::Entity::IUser& user, const std::string& seriesId,
                      std::int32_t count, HoldingsCallback callback, ErrorCallback error);

  // Why a paid draw did not bring an answer: `status` is the HTTP status of a refusal (400 or
  // more), 0 when no answer arrived or it could not be read; `text` is the request layer's text.
  struct DrawFailure {
    int status = 0;
    std::string text;
  };
  using DrawFailureCallback = std::function<void(const DrawFailure&)>;
  // The draw of a pack bought at the app store: Request's address followed by the purchase's
  // store transaction id and receipt, which the server checks (it draws a transaction once and
  // answers a repeat with the first draw's cards). Unlike Request, a failure queues no popup of
  // its own: the caller decides what the user is told, since a refused purchase and a lost
  // answer call for different words.
  static void RequestPaid(const Data::Entity::IUser& user, const std::string& seriesId,
                          std::int32_t count, const std::string& transactionId,
                          const std::string& receipt, HoldingsCallback callback,
                          DrawFailureCallback failed);
  static void GetInfo(const std::string& seriesId, InfoCallback callback, ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
