/*
 * Starts the linking of an account in the device browser from one button. The token is read before
 * anything else, so that a storage exception leaves the user on the current screen.
 */
#include "client/menu/LinkWindow.h"

#include <exception>

#include "client/api/APIURIConst.h"
#include "client/dialogs/AlertUtil.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/login/LoginProvider.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Log.h"
#include "platform/os/Browser.h"
#include "platform/text/PercentEncoding.h"

namespace Corvel::Presentation::UI::Menu {

using Scripts::Data::Definition::LoadableSceneOption;

void LinkWindow::Awake() {
  if (Platform::Button* button = googleAuthButton.Get()) {
    Own(button->onClick.Connect([this] { GoogleAuth(); }));
  }
}

std::string LinkWindow::LinkAddress(const std::string& token) {
  // The host is joined without a separator, so it has to end in a slash. Encoding keeps the token
  // a single query value: "a+b&c" becomes "a%2Bb%26c" and cannot start a parameter of its own.
  return Scripts::Controller::Core::APIURIConst::WebHost() + "auth/google?access_token=" +
         Platform::Text::PercentEncode(token) + "&link=true";
}

void LinkWindow::GoogleAuth() {
  std::string token;
  try {
    token = Domain::User::UserAccessToken::Get();
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("account link: no access token could be stored: ") +
                         e.what());
    Utility::AlertUtil::Popup(Domain::Login::LoginProvider::StorageFailedMessage);
    return;
  }
  Scripts::Domain::SceneLoadRequest(LoadableSceneOption::Login, false).LoadScene();
  Platform::Browser::Open(LinkAddress(token));
}

}  // namespace Corvel::Presentation::UI::Menu
