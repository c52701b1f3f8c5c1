#include "client/ClientComponents.h"

#include "client/dialogs/DialogComponents.h"
#include "client/frame/CacheClearInitializer.h"

namespace Corvel {

void RegisterClientComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::CacheClearInitializer>("CacheClearInitializer");
  RegisterDialogComponents(registry);
}

}  // namespace Corvel
