#pragma once
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

// Registers the components that the gacha, result and tutorial screen definitions name.
void RegisterGachaComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
