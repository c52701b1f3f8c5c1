/*
 * Ties the component names used in screen definitions to the C++ types that implement them, so a
 * name changed here must change in the definitions too.
 */
#include "client/dialogs/DialogComponents.h"

#include "client/dialogs/ConfirmPartsContext.h"
#include "client/dialogs/ConfirmWindow.h"
#include "client/dialogs/ConfirmWindowManager.h"
#include "client/dialogs/PopupInitializer.h"
#include "client/dialogs/PopupManager.h"
#include "client/dialogs/PopupPresenterContext.h"

namespace Corvel {

void RegisterDialogComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::Context::PopupPresenterContext>("PopupPresenterContext");
  registry.Register<Application::PopupInitializer>("PopupInitializer");
  registry.Register<Quivo::Core::Confirm::ConfirmPartsContext>("ConfirmPartsContext");
  registry.Register<Quivo::Core::Confirm::ConfirmWindow>("ConfirmWindow");
  // The managers' classes declare no DeclareFields, unlike PopupInitializer, ConfirmPartsContext
  // and ConfirmWindow, so they are registered as plain components.
  registry.RegisterPlain<Application::Manager::PopupManager>("PopupManager");
  registry.RegisterPlain<Quivo::Core::Confirm::ConfirmWindowManager>("ConfirmWindowManager");
}

}  // namespace Corvel
