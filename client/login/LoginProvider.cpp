#include "client/login/LoginProvider.h"

#include <exception>

#include "client/api/APIURIConst.h"
#include "client/dialogs/AlertUtil.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/os/Browser.h"

namespace Corvel::Domain::Login {

void LoginProvider::GoogleAuthRequest() {
  AuthRequest("auth/google?access_token=");
}

void LoginProvider::GuestAuthRequest() {
  AuthRequest("auth/guest?access_token=");
}

void LoginProvider::AuthRequest(const char* page) {
  std::string token;
  try {
    token = User::UserAccessToken::Generate();
  } catch (const std::exception& e) {
    // The earlier token (if any) is still the stored one; opening the page with a token that was
    // never stored would bind an account this device cannot use.
    Platform::Log::Error(std::string("sign-in: the new access token could not be stored: ") +
                         e.what());
    Utility::AlertUtil::Popup(StorageFailedMessage);
    return;
  }
  Platform::Browser::Open(Scripts::Controller::Core::APIURIConst::WebHost() + page + token);
}

void LoginProvider::LinkActivationReceiver(const std::string&) {
  if (Platform::Engine* engine = Platform::Engine::Current()) {
    engine->LoadScene("login", Platform::LoadSceneMode::Replace);
  }
}

}  // namespace Corvel::Domain::Login
