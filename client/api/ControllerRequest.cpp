/*
 * Reads the access token afresh at each call and percent-encodes it for a query.
 */
#include "client/api/ControllerRequest.h"

#include "client/storage/UserAccessToken.h"

namespace Corvel::Scripts::Controller::Core {

std::string ControllerRequest::EncodedToken() {
  return Encode(Domain::User::UserAccessToken::Get());
}

}  // namespace Corvel::Scripts::Controller::Core
