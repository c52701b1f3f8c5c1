/*
 * Asks for the timeline with a GET on a fixed path that carries no access token, then hands the
 * decoded payload to the caller.
 */
#include "client/api/TimelineController.h"

#include "client/api/ControllerRequest.h"
#include "client/api/records/TimelineResponse.h"

namespace Corvel::Scripts::Controller {

using Data::Response::TimelineResponse;

void TimelineController::GetRequest(TimelineCallback callback, ErrorCallback error) {
  Core::ControllerRequest::Get<TimelineResponse>(
      "/timeline",
      [callback = std::move(callback)](const TimelineResponse& r) {
        // Calling an empty std::function throws, so a caller that passed none is skipped.
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
