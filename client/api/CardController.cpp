/*
 * Fetches the card list with a single GET and passes the decoded payload on. The callback is moved
 * into the response handler because the answer comes after this call has returned.
 */
#include "client/api/CardController.h"

#include "client/api/APIURIConst.h"
#include "client/api/ControllerRequest.h"
#include "client/api/records/GetAllCardResponse.h"

namespace Corvel::Scripts::Controller {

using Data::Response::GetAllCardResponse;

void CardController::GetAllCardList(CardsCallback callback, ErrorCallback error) {
  Core::ControllerRequest::Get<GetAllCardResponse>(
      Core::APIURIConst::GetAllCard,
      [callback = std::move(callback)](const GetAllCardResponse& r) {
        // Calling an empty std::function throws, hence the test.
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
