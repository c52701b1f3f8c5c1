/*
 * Drives the title screen from one fact, whether an access token is stored. Initialize binds the
 * inputs and picks the coroutine that reveals either the tap prompt or the sign-in window. Update
 * turns a press into a scene load, and LateUpdate records the token state that the next frame's
 * press is judged by. Sign-in buttons and deep links are passed on to LoginProvider.
 */
#include "client/login/LoginPresenterInitializer.h"

#include "client/frame/SceneLoadRequest.h"
#include "client/login/LoginProvider.h"
#include "client/storage/UserAccessToken.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Tween.h"

namespace Corvel::Presentation::Presenter::Login {

using Domain::Login::LoginProvider;

void LoginPresenterInitializer::Initialize(Application::Context::LoginPresenterContext* ctx) {
  context = Platform::Weak<Application::Context::LoginPresenterContext>(ctx);
  // Seeded here because LateUpdate has not run yet; otherwise a signed-in user's press in the
  // first frame would be ignored.
  hadTokenAtFrameStart = Domain::User::UserAccessToken::Has();
  Injection();
  if (Domain::User::UserAccessToken::Has()) {
    StartRoutine(TapRoutine());
  } else {
    StartRoutine(LoginWindowRoutine());
  }
}

void LoginPresenterInitializer::Injection() {
  if (auto* ctx = context.Get()) {
    if (Platform::Button* google = ctx->GoogleAuthButton()) {
      Own(google->onClick.Connect([] { LoginProvider::GoogleAuthRequest(); }));
    }
    if (Platform::Button* guest = ctx->GuestAuthButton()) {
      Own(guest->onClick.Connect([] { LoginProvider::GuestAuthRequest(); }));
    }
  }
  // The flag is static because each reload of the title screen makes a new presenter; without it,
  // every visit would add a handler and one link would reload the screen several times.
  if (!deepLinkRegistered) {
    deepLinkRegistered = true;
    // Not owned by this component: the handler outlives the title screen on purpose.
    Platform::DeepLinkReceiver::Instance().LinkActivated().Connect(
        [](const std::string& link) { DeepLinkActivation(link); });
  }
}

bool LoginPresenterInitializer::AuthorizedCheck() {
  return Domain::User::UserAccessToken::Has();
}

void LoginPresenterInitializer::DeepLinkActivation(const std::string& link) {
  LoginProvider::LinkActivationReceiver(link);
}

void LoginPresenterInitializer::LateUpdate() {
  // If a token is stored during frame 5, Update in frame 5 still sees false; this sets true, and a
  // press in frame 6 counts.
  hadTokenAtFrameStart = Domain::User::UserAccessToken::Has();
}

void LoginPresenterInitializer::ResetStatics() {
  deepLinkRegistered = false;
}

void LoginPresenterInitializer::Update() {
  Platform::Engine* engine = Platform::Engine::Current();
  if (!engine || !engine->Input().GetPointerDown()) return;
  // The second test covers a token removed since the flag was recorded.
  if (!hadTokenAtFrameStart || !Domain::User::UserAccessToken::Has()) return;
  Scripts::Domain::SceneLoadRequest(Scripts::Data::Definition::LoadableSceneOption::Preparation,
                                    false)
      .LoadScene();
}

Platform::Routine LoginPresenterInitializer::TapRoutine() {
  co_await Platform::WaitSeconds(1.0);
  // Looked up after the wait, since the weak reference may have expired meanwhile.
  auto* ctx = context.Get();
  Platform::GameObject* tap = ctx ? ctx->TapObject() : nullptr;
  if (!tap) co_return;
  tap->SetActive(true);
  Platform::Weak<Platform::Graphic> graphic(tap->GetComponent<Platform::Graphic>());
  for (;;) {
    if (Platform::Graphic* g = graphic.Get()) Platform::Tween::FadeAlpha(g, 0.0f, 1.0);
    co_await Platform::WaitSeconds(1.0);
    if (Platform::Graphic* g = graphic.Get()) Platform::Tween::FadeAlpha(g, 1.0f, 1.0);
    co_await Platform::WaitSeconds(1.0);
  }
}

Platform::Routine LoginPresenterInitializer::LoginWindowRoutine() {
  co_await Platform::WaitSeconds(1.0);
  auto* ctx = context.Get();
  // Reverses the hiding done in LoginInitializer::Awake.
  if (Platform::GameObject* window = ctx ? ctx->LoginWindow() : nullptr) window->SetActive(true);
}

}  // namespace Corvel::Presentation::Presenter::Login
