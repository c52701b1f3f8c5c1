/*
 * Ties component classes to the names screen definitions use for them; a name changed here must
 * change in those definitions too.
 */
#include "client/home/HomeComponents.h"

#include "client/home/CollectionsInitializer.h"
#include "client/home/HomeCardPresenter.h"
#include "client/home/HomeInitializer.h"

namespace Corvel {

void RegisterHomeComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::HomeInitializer>("HomeInitializer");
  registry.Register<Presentation::Presenter::Card::HomeCardPresenter>("HomeCardPresenter");
  registry.Register<Application::CollectionsInitializer>("CollectionsInitializer");
}

}  // namespace Corvel
