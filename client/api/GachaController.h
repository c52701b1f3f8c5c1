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
  static void GetInfo(const std::string& seriesId, InfoCallback callback, ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
