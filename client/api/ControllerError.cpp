/*
 * Shows one of two fixed messages as a popup; ApiRequester's default error handler uses the server
 * one.
 */
#include "client/api/ControllerError.h"

#include "client/dialogs/AlertUtil.h"

namespace Corvel::Scripts::Controller::Core {

void ControllerError::DisconnectedServer() {
  Utility::AlertUtil::Popup(DisconnectedServerMessage);
}

void ControllerError::DisconnectedNetwork() {
  Utility::AlertUtil::Popup(DisconnectedNetworkMessage);
}

}  // namespace Corvel::Scripts::Controller::Core
