/*
 * Splits the overlay's set-up in two: Awake attaches the presenter component, so that Start can
 * later hand it the widgets and the user.
 */
#include "client/overlay/OverlayMenuInitializer.h"

#include "client/login/GameManager.h"

namespace Corvel::Application {

using Presentation::Presenter::OverlayMenu::OverlayMenuPresenterInitializer;

void OverlayMenuInitializer::Awake() {
  presenterInitializer = Platform::Weak<OverlayMenuPresenterInitializer>(
      Owner()->AddComponent<OverlayMenuPresenterInitializer>());
}

void OverlayMenuInitializer::Start() {
  Manager::GameManager* game = Manager::GameManager::Instance();
  if (game) game->GamePreparation();
  if (OverlayMenuPresenterInitializer* presenters = presenterInitializer.Get()) {
    // Without a GameManager the user is null; a null context makes Initialize return before
    // building any presenter.
    presenters->Initialize(context.Get(), game ? game->LoginUser() : nullptr);
  }
}

}  // namespace Corvel::Application
