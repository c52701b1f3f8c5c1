#include "client/api/MarketController.h"

#include "client/api/APIURIConst.h"
#include "client/api/ControllerRequest.h"
#include "client/api/records/CreateMarketResponse.h"
#include "client/api/records/DeleteMarketResponse.h"
#include "client/api/records/MarketBuyItemResponse.h"
#include "client/api/records/MarketByUserResponse.h"
#include "client/api/records/MarketItemResponse.h"

namespace Corvel::Scripts::Controller {

using Core::APIURIConst;
using Core::ControllerRequest;
using Data::Response::CreateMarketResponse;
using Data::Response::DeleteMarketResponse;
using Data::Response::MarketBuyItemResponse;
using Data::Response::MarketByUserResponse;
using Data::Response::MarketItemResponse;

void MarketController::GetAllMarketsRequest(std::int32_t page, MarketItemsCallback callback,
                                            ErrorCallback error) {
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
      "user/create/market?access_token=" + ControllerRequest::EncodedToken() +
          "&holding_card_id=" + ControllerRequest::Encode(disposalCard.Id()) +
          "&price=" + ControllerRequest::Encode(price),
      [callback = std::move(callback)](const CreateMarketResponse&) {
        if (callback) callback();
      },
      std::move(error));
}

void MarketController::DeleteMarketRequest(const std::string& marketId, BoolCallback callback,
                                           ErrorCallback error) {
  ControllerRequest::Get<DeleteMarketResponse>(
      "delete/market/" + ControllerRequest::Encode(marketId) +
          "?access_token=" + ControllerRequest::EncodedToken(),
      [callback = std::move(callback)](const DeleteMarketResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

void MarketController::BuyMarketRequest(const std::string& marketId, HoldingCallback callback,
                                        ErrorCallback error) {
  ControllerRequest::Get<MarketBuyItemResponse>(
      "user/buy/market/" + ControllerRequest::Encode(marketId) +
          "?access_token=" + ControllerRequest::EncodedToken(),
      [callback = std::move(callback)](const MarketBuyItemResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
