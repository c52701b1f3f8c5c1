#pragma once
// The title screen's sign-in presenter, created by the title screen once the version check has
// passed. Signed out, it shows the sign-in window after a second; signed in, it shows the tap
// prompt after a second and blinks it (fade out over 1 s, hold 1 s, fade in over 1 s, hold 1 s),
// and every press of the primary pointer queues a load of "preparation" (no guard against
// repeated presses: each press in a later frame queues another). A press counts when a token was
// already stored as the frame began.
//
// The deep-link handler is registered with the receiver once per run and stays registered after
// the title screen is gone, so a link arriving on any screen reloads the title screen once.
#include <string>

#include "client/login/LoginPresenterContext.h"
#include "platform/core/Engine.h"

namespace Corvel::Presentation::Presenter::Login {

class LoginPresenterInitializer : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<LoginPresenterInitializer>& f) {
    f.Add("context", &LoginPresenterInitializer::context);
  }

  void Initialize(Application::Context::LoginPresenterContext* context);
  // Binds the two sign-in buttons and (once per run) the deep-link handler.
  void Injection();
  static bool AuthorizedCheck();
  static void DeepLinkActivation(const std::string& link);

  void Update() override;
  void LateUpdate() override;

  // Forgets the once-per-run registration (a new run in the same process, as tests make).
  static void ResetStatics();

 private:
  Platform::Routine TapRoutine();
  Platform::Routine LoginWindowRoutine();

  Platform::Weak<Application::Context::LoginPresenterContext> context;
  // Whether a token was stored when this frame began. A sign-in button stores the token on the
  // release of a tap; a press delivered in the same frame as that release (as a test driver
  // delivers a tap) belongs to the tap, not to a later press on the title screen.
  bool hadTokenAtFrameStart = false;
  static inline bool deepLinkRegistered = false;
};

}  // namespace Corvel::Presentation::Presenter::Login
