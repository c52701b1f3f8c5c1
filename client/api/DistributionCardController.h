#pragma once
// A user's holdings in their "distribution" form. No token is sent.
// Every operation returns at once; the payload arrives through `callback` on a later frame, or
// the failure text through `error` after the server-failure popup. Either may be empty.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/IHoldingCard.h"
#include "client/api/records/IUser.h"

namespace Corvel::Scripts::Controller {

class DistributionCardController {
 public:
  using ErrorCallback = std::function<void(const std::string&)>;
  using HoldingsCallback =
      std::function<void(std::vector<std::shared_ptr<const Data::Entity::IHoldingCard>>)>;

  static void GetDistributionCardByUser(const Data::Entity::IUser& user, HoldingsCallback callback,
                                        ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
