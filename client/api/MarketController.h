#pragma once
// The user-to-user market. The two reading calls send no token; creating, withdrawing and
// buying send it, and the server takes the acting user from it.
// Every operation returns at once; the payload arrives through `callback` on a later frame, or
// the failure text through `error` after the server-failure popup. Either may be empty.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/IHoldingCard.h"
#include "client/api/records/IMarketItem.h"
#include "client/api/records/IUser.h"
#include "client/api/records/MarketByUser.h"

namespace Corvel::Scripts::Controller {

class MarketController {
 public:
  using ErrorCallback = std::function<void(const std::string&)>;
  using MarketItemsCallback =
      std::function<void(std::vector<std::shared_ptr<const Data::Entity::IMarketItem>>)>;
  using MarketsByUserCallback =
      std::function<void(std::vector<std::shared_ptr<const Data::Entity::MarketByUser>>)>;
  using CreatedCallback = std::function<void()>;
  using BoolCallback = std::function<void(bool)>;
  using HoldingCallback = std::function<void(std::shared_ptr<const Data::Entity::IHoldingCard>)>;

  static void GetAllMarketsRequest(std::int32_t page, MarketItemsCallback callback,
                                   ErrorCallback error);
  static void GetMarketsByUserRequest(const Data::Entity::IUser& user,
                                      MarketsByUserCallback callback, ErrorCallback error);
  // The new listing in the answer is not handed on.
  static void CreateMarketRequest(const Data::Entity::IHoldingCard& disposalCard,
                                  std::int32_t price, CreatedCallback callback,
                                  ErrorCallback error);
  static void DeleteMarketRequest(const std::string& marketId, BoolCallback callback,
                                  ErrorCallback error);
  static void BuyMarketRequest(const std::string& marketId, HoldingCallback callback,
                               ErrorCallback error);

  // The three acting calls as the market screens use them: `callback` runs only when the server
  // confirms the action. The plain wrappers above hand a 200 answer on whatever its envelope says
  // (a refusal then looks like a success with default values); these look at it: a "status" other
  // than "OK", a buy answer without a holding or a withdrawal whose "result" is false goes to
  // `refused` with a text saying what the server answered, without the server-failure popup.
  // Network and HTTP failures are handled as by the plain wrappers: the server-failure popup,
  // then `error` with the failure text. Any callback may be empty.
  static void CreateMarketConfirmedRequest(const Data::Entity::IHoldingCard& disposalCard,
                                           std::int32_t price, CreatedCallback callback,
                                           ErrorCallback refused, ErrorCallback error);
  static void DeleteMarketConfirmedRequest(const std::string& marketId, CreatedCallback callback,
                                           ErrorCallback refused, ErrorCallback error);
  static void BuyMarketConfirmedRequest(const std::string& marketId, HoldingCallback callback,
                                        ErrorCallback refused, ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
