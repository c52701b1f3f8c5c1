/*
 * Builds the market's addresses and turns each answer into a callback. The acting calls come in
 * two forms that share a path builder: the plain form forwards whatever was decoded, while the
 * confirmed form inspects the answer first and sends a refusal to its own handler. HTTP failures
 * and unreadable bodies never reach the handlers written here; the request layer sends them to the
 * error callback.
 */
#include "client/api/MarketController.h"

#include "client/api/APIURIConst.h"
#include "client/api/ControllerRequest.h"
#include "client/api/records/CreateMarketResponse.h"
#include "client/api/records/DeleteMarketResponse.h"
#include "client/api/records/MarketBuyItemResponse.h"
#include "client/api/records/MarketByUserResponse.h"
#include "client/api/records/MarketItemResponse.h"

namespace Corvel::Scripts::Controller {

namespace {

// The listing names the holding by its id, not the card itself. Holding 7 at price 300 ends in
// "&holding_card_id=7&price=300". The token arrives already encoded; encoding it again would turn
// each "%" into "%25".
std::string CreatePath(const Data::Entity::IHoldingCard& disposalCard, std::int32_t price) {
  return "user/create/market?access_token=" + Core::ControllerRequest::EncodedToken() +
         "&holding_card_id=" + Core::ControllerRequest::Encode(disposalCard.Id()) +
         "&price=" + Core::ControllerRequest::Encode(price);
}

// The market id belongs to the path and must come before the "?": id 15 gives
// "delete/market/15?access_token=" and then the token.
std::string DeletePath(const std::string& marketId) {
  return "delete/market/" + Core::ControllerRequest::Encode(marketId) +
         "?access_token=" + Core::ControllerRequest::EncodedToken();
}

std::string BuyPath(const std::string& marketId) {
  return "user/buy/market/" + Core::ControllerRequest::Encode(marketId) +
         "?access_token=" + Core::ControllerRequest::EncodedToken();
}

// The text a refusal carries on: the envelope's status and the server's message.
std::string RefusalText(const Data::Response::ApiResponseBase& r, const char* what) {
  // With status "NG" and message "sold out" a purchase gives: the purchase was refused (status
  // "NG", message "sold out"). An empty message drops that part and leaves only the status in the
  // brackets.
  std::string text = std::string(what) + " (status \"" + r.Status() + "\"";
  if (!r.ErrorMessage().empty()) text += ", message \"" + r.ErrorMessage() + "\"";
  return text + ")";
}

}  // namespace

using Core::APIURIConst;
using Core::ControllerRequest;
using Data::Response::CreateMarketResponse;
using Data::Response::DeleteMarketResponse;
using Data::Response::MarketBuyItemResponse;
using Data::Response::MarketByUserResponse;
using Data::Response::MarketItemResponse;

void MarketController::GetAllMarketsRequest(std::int32_t page, MarketItemsCallback callback,
                                            ErrorCallback error) {
  // The constant is a plain char pointer, so it has to become a std::string before "+" can join a
  // literal to it. Page 2 gives "markets?page=2".
  ControllerRequest::Get<MarketItemResponse>(
      std::string(APIURIConst::Markets) + "?page=" + ControllerRequest::Encode(page),
      [callback = std::move(callback)](const MarketItemResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

void MarketController::GetMarketsByUserRequest(const Data::Entity::IUser& user,
                                               MarketsByUserCallback callback,
                                               ErrorCallback error) {
  // Same base path as the full list, but with the user's id as a further segment and no page: user
  // 42 gives "markets/42".
  ControllerRequest::Get<MarketByUserResponse>(
      std::string(APIURIConst::Markets) + "/" + ControllerRequest::Encode(user.Id()),
      [callback = std::move(callback)](const MarketByUserResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

void MarketController::CreateMarketRequest(const Data::Entity::IHoldingCard& disposalCard,
                                           std::int32_t price, CreatedCallback callback,
                                           ErrorCallback error) {
  ControllerRequest::Get<CreateMarketResponse>(
      CreatePath(disposalCard, price),
      [callback = std::move(callback)](const CreateMarketResponse&) {
        if (callback) callback();
      },
      std::move(error));
}

void MarketController::DeleteMarketRequest(const std::string& marketId, BoolCallback callback,
                                           ErrorCallback error) {
  ControllerRequest::Get<DeleteMarketResponse>(
      DeletePath(marketId),
      [callback = std::move(callback)](const DeleteMarketResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

void MarketController::BuyMarketRequest(const std::string& marketId, HoldingCallback callback,
                                        ErrorCallback error) {
  ControllerRequest::Get<MarketBuyItemResponse>(
      BuyPath(marketId),
      [callback = std::move(callback)](const MarketBuyItemResponse& r) {
        // The holding is passed on as decoded, so the caller must be ready for a null pointer or
        // an empty id.
        if (callback) callback(r.Data());
      },
      std::move(error));
}

// At most one of the three callbacks runs for a request: `callback` or `refused` after a decoded
// 200 answer, `error` after anything else. None runs if the screen's routine runner ends first, so
// a caller must not count on being called back.
void MarketController::CreateMarketConfirmedRequest(const Data::Entity::IHoldingCard& disposalCard,
                                                    std::int32_t price, CreatedCallback callback,
                                                    ErrorCallback refused, ErrorCallback error) {
  ControllerRequest::Get<CreateMarketResponse>(
      CreatePath(disposalCard, price),
      [callback = std::move(callback),
       refused = std::move(refused)](const CreateMarketResponse& r) {
        // The status alone decides here, because the answer's listing is not looked at.
        if (!r.IsSuccess()) {
          if (refused) refused(RefusalText(r, "the listing was refused"));
          // Without this return a refused listing would also be reported as created.
          return;
        }
        if (callback) callback();
      },
      std::move(error));
}

void MarketController::DeleteMarketConfirmedRequest(const std::string& marketId,
                                                    CreatedCallback callback, ErrorCallback refused,
                                                    ErrorCallback error) {
  ControllerRequest::Get<DeleteMarketResponse>(
      DeletePath(marketId),
      [callback = std::move(callback),
       refused = std::move(refused)](const DeleteMarketResponse& r) {
        // Both tests are needed, since the envelope can say "OK" while the result is false. The
        // text then reads: the withdrawal was refused (status "OK"), so a refusal text does not
        // imply a failed status.
        if (!r.IsSuccess() || !r.Data()) {
          if (refused) refused(RefusalText(r, "the withdrawal was refused"));
          return;
        }
        if (callback) callback();
      },
      std::move(error));
}

void MarketController::BuyMarketConfirmedRequest(const std::string& marketId,
                                                 HoldingCallback callback, ErrorCallback refused,
                                                 ErrorCallback error) {
  ControllerRequest::Get<MarketBuyItemResponse>(
      BuyPath(marketId),
      [callback = std::move(callback),
       refused = std::move(refused)](const MarketBuyItemResponse& r) {
        // Kept in a local so that the pointer tested below is the very one handed to the callback.
        std::shared_ptr<const Data::Entity::IHoldingCard> holding = r.Data();
        // The null test must stay ahead of Id(), which would otherwise be called through a null
        // pointer. An empty id counts as no holding, even under an "OK" status.
        if (!r.IsSuccess() || !holding || holding->Id().empty()) {
          if (refused) refused(RefusalText(r, "the purchase was refused"));
          return;
        }
        // The local is not used again, so its share of the holding moves to the callback.
        if (callback) callback(std::move(holding));
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
