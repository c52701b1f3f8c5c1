#pragma once
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

// Registers the components that the "home" and "collections" screen definitions name.
void RegisterHomeComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
