#pragma once
// Sign-in through the service's web page: a fresh access token is made and stored, and the
// device browser opens the sign-in page with it; the service binds the token to the account and
// returns into the app by a deep link, on which the title screen is reloaded. Whether the token
// was bound is asked of the server later (preparation, the main screens' guard).
//
// Hazard: the page address carries the token; it is handed to the browser and never logged.
#include <string>

namespace Corvel::Domain::Login {

class LoginProvider {
 public:
  static constexpr const char* GoogleAuthorizedCallbackScheme = "google_authorized";
  static constexpr const char* GuestAuthorizedCallbackScheme = "guest_authorized";

  static void GoogleAuthRequest();
  static void GuestAuthRequest();
  // Any deep link into the app: reloads "login", replacing every screen. The link is not read.
  static void LinkActivationReceiver(const std::string& link);

  // Shown when the new token could not be stored on the device; no page is opened then.
  static constexpr const char* StorageFailedMessage =
      "端末に保存できなかったため、ログインを開始できませんでした。\n空き容量を確認してください。";

 private:
  static void AuthRequest(const char* page);
};

}  // namespace Corvel::Domain::Login
