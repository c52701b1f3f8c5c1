#pragma once
// Registers the menu's components (the menu, the profile windows, the generic open/close/my-page
// bindings and the profile texts) under the names screen definitions use.
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

void RegisterMenuComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
