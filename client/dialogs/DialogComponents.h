#pragma once
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

// Registers the components that the "popup" and "confirm" screen definitions name.
void RegisterDialogComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
