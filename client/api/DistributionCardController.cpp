/*
 * Fetches the cards of one user, named by id in the path, and passes the decoded list to the
 * callback, which the response handler owns until the answer comes.
 */
#include "client/api/DistributionCardController.h"

#include "client/api/ControllerRequest.h"
#include "client/api/records/GetDistributionCardByUserResponse.h"

namespace Corvel::Scripts::Controller {

using Data::Response::GetDistributionCardByUserResponse;

void DistributionCardController::GetDistributionCardByUser(const Data::Entity::IUser& user,
                                                           HoldingsCallback callback,
                                                           ErrorCallback error) {
  // The id sits between two fixed parts of the path: id 42 gives "user/42/cards".
  Core::ControllerRequest::Get<GetDistributionCardByUserResponse>(
      "user/" + Core::ControllerRequest::Encode(user.Id()) + "/cards",
      [callback = std::move(callback)](const GetDistributionCardByUserResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
