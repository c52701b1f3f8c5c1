/*
 * Ties three component classes to text names, which must match the screen definition's spelling;
 * the strings carry no namespace, so moving a class to another one leaves them valid.
 */
#include "client/overlay/OverlayComponents.h"

#include "client/overlay/OverlayMenuContext.h"
#include "client/overlay/OverlayMenuInitializer.h"
#include "client/overlay/OverlayMenuPresenterInitializer.h"

namespace Corvel {

void RegisterOverlayComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::Context::OverlayMenuContext>("OverlayMenuContext");
  registry.Register<Application::OverlayMenuInitializer>("OverlayMenuInitializer");
  registry.Register<Presentation::Presenter::OverlayMenu::OverlayMenuPresenterInitializer>(
      "OverlayMenuPresenterInitializer");
}

}  // namespace Corvel
