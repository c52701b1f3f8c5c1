#pragma once
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

// Registers every client component that screen definitions may name.
void RegisterClientComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
