#pragma once
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

// Registers the components that the "OverlayMenu" screen definition names.
void RegisterOverlayComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
