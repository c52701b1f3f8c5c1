/*
 * Enters the market components in the registry, each under its class name without the namespace,
 * so that a screen definition can refer to it by that text.
 */
#include "client/market/MarketComponents.h"

#include "client/market/MarketInitializer.h"
#include "client/market/MarketItemInitializer.h"
#include "client/market/MarketListingInitializer.h"
#include "client/market/MarketPresenter.h"
#include "client/market/MarketPresenterContext.h"

namespace Corvel {

void RegisterMarketComponents(Platform::ComponentRegistry& registry) {
  // The strings are matched as text: renaming a class here does not rename it in the screen
  // definitions.
  registry.Register<Application::MarketInitializer>("MarketInitializer");
  registry.Register<Application::Context::MarketPresenterContext>("MarketPresenterContext");
  registry.Register<Scripts::Presentation::Presenter::Market::MarketPresenter>("MarketPresenter");
  registry.Register<Application::MarketItemInitializer>("MarketItemInitializer");
  registry.Register<Application::MarketListingInitializer>("MarketListingInitializer");
}

}  // namespace Corvel
