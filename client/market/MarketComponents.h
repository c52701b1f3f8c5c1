#pragma once
// Registers the market screens' components under the names screen definitions use.
#include "platform/core/ComponentRegistry.h"

namespace Corvel {

void RegisterMarketComponents(Platform::ComponentRegistry& registry);

}  // namespace Corvel
