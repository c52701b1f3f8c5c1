#pragma once
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

// Registers the components that the title and preparation screen definitions name.
void RegisterLoginComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
