#include "client/ClientComponents.h"

#include "client/dialogs/DialogComponents.h"
#include "client/frame/CacheClearInitializer.h"
#include "client/login/LoginComponents.h"

namespace Corvel {

void RegisterClientComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::CacheClearInitializer>("CacheClearInitializer");
  RegisterDialogComponents(registry);
  RegisterLoginComponents(registry);
}

}  // namespace Corvel
