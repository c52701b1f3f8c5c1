#pragma once
// The title screen "login". When created it hides its windows and checks the app's version with
// the server (a direct GET of "<api base>master", without the request layer or its headers); the
// screen shows nothing of its own until the answer or a failure has arrived. A failure shows
// "サーバーとの通信に失敗しました。", whose close button reloads the title screen; a version that
// differs from `currentVersion` (exact, case-sensitive) shows the update window and offers no
// sign-in; an equal one creates the sign-in presenter on this object and initializes it.
//
// The request ends with the HTTP client's connect, stall and low-speed limits, so the screen never
// waits for ever; replacing the screen cancels it.
#include <string>

#include "client/login/LoginPresenterContext.h"
#include "client/login/LoginPresenterInitializer.h"
#include "platform/core/Engine.h"

namespace Corvel::Application {

class LoginInitializer : public Platform::Component {
 public:
  static constexpr const char* ServerFailedMessage = "サーバーとの通信に失敗しました。";

  static void DeclareFields(Platform::FieldList<LoginInitializer>& f) {
    f.Add("updateWindow", &LoginInitializer::updateWindow)
        .Add("currentVersion", &LoginInitializer::currentVersion)
        .Add("context", &LoginInitializer::context);
  }

  void Awake() override;

  bool HasUpdate() const { return hasUpdate; }
  Presentation::Presenter::Login::LoginPresenterInitializer* Presenter() const {
    return loginPresenterInitializer.Get();
  }

 private:
  Platform::Routine VersionCheckRoutine();

  Platform::Weak<Platform::GameObject> updateWindow;
  std::string currentVersion;
  Platform::Weak<Context::LoginPresenterContext> context;
  Platform::Weak<Presentation::Presenter::Login::LoginPresenterInitializer>
      loginPresenterInitializer;
  bool hasUpdate = false;
};

}  // namespace Corvel::Application
