/*
 * Brings up the market screen in two steps, the session guard in Awake and the list in Start; a
 * missing manager, presenter, context or button is passed over.
 */
#include "client/market/MarketInitializer.h"

#include "client/login/GameManager.h"
#include "client/market/MarketScreenSupport.h"

namespace Corvel::Application {

using Scripts::Presentation::Presenter::Market::MarketScreenSupport;

void MarketInitializer::Awake() {
  if (Manager::GameManager* game = Manager::GameManager::Instance()) game->GamePreparation();
}

void MarketInitializer::Start() {
  if (auto* presenter = marketPresenter.Get()) presenter->Initialize();
  Context::MarketPresenterContext* c = context.Get();
  if (Platform::Button* listing = c ? c->ListingMarketButton() : nullptr) {
    // Captures nothing, so the handler does not depend on this component.
    Own(listing->onClick.Connect([] { MarketScreenSupport::LoadDirectly("market_listing"); }));
  }
}

}  // namespace Corvel::Application
