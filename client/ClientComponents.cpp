/*
 * Fills the registry through which screen definitions find their components. A few shared
 * components are entered directly, and each client area adds its own through a function called
 * here, all into the one registry passed in. The quoted string is the name a definition uses,
 * separate from the C++ type, so changing it breaks definitions that still carry the old name.
 */
#include "client/ClientComponents.h"

#include "client/cards/CardCommonDefinition.h"
#include "client/cards/CardDefinition.h"
#include "client/cards/NetworkImageManager.h"
#include "client/dialogs/DialogComponents.h"
#include "client/frame/CacheClearInitializer.h"
#include "client/gacha/GachaComponents.h"
#include "client/home/HomeComponents.h"
#include "client/login/LoginComponents.h"
#include "client/market/MarketComponents.h"
#include "client/menu/MenuComponents.h"
#include "client/overlay/OverlayComponents.h"

namespace Corvel {

void RegisterClientComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::CacheClearInitializer>("CacheClearInitializer");
  registry.Register<Scripts::Data::Definition::CardDefinition>("CardDefinition");
  registry.Register<Scripts::Data::Definition::CardCommonDefinition>("CardCommonDefinition");
  registry.RegisterPlain<Quivo::Core::Network::Image::NetworkImageManager>("NetworkImageManager");
  // From here each call covers one area of the client; a new area needs its own call.
  RegisterDialogComponents(registry);
  RegisterLoginComponents(registry);
  RegisterGachaComponents(registry);
  RegisterMenuComponents(registry);
  RegisterOverlayComponents(registry);
  RegisterMarketComponents(registry);
  RegisterHomeComponents(registry);
}

}  // namespace Corvel
