/*
 * Sends the draw and the series information request, each as one GET whose decoded payload goes to
 * the caller's callback. Only the draw carries the access token.
 */
#include "client/api/GachaController.h"

#include "client/api/ControllerRequest.h"
#include "client/api/records/GachaInfoResponse.h"
#include "client/api/records/GachaResponse.h"

namespace Corvel::Scripts::Controller {

using Core::ControllerRequest;
using Data::Response::GachaInfoResponse;
using Data::Response::GachaResponse;

void GachaController::Request(const Data::Entity::IUser& /*user*/, const std::string& seriesId,
                              std::int32_t count, HoldingsCallback callback, ErrorCallback error) {
  // Encoding keeps a series id from breaking up the query: "a b" with a count of 10 ends in
  // "&series_id=a%20b&count=10". EncodedToken may create a token if none is stored.
  ControllerRequest::Get<GachaResponse>(
      "/gacha?access_token=" + ControllerRequest::EncodedToken() + "&series_id=" +
          ControllerRequest::Encode(seriesId) + "&count=" + ControllerRequest::Encode(count),
      [callback = std::move(callback)](const GachaResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

void GachaController::GetInfo(const std::string& seriesId, InfoCallback callback,
                              ErrorCallback error) {
  // Built without EncodedToken, so asking for information never creates a token.
  ControllerRequest::Get<GachaInfoResponse>(
      "/gacha/info?series_id=" + ControllerRequest::Encode(seriesId),
      [callback = std::move(callback)](const GachaInfoResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
