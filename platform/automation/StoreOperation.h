#pragma once
// The automation's "store" operation over the sandbox store (see docs/automation.md): `next`
// decides the next purchase, `init` the next initialization; both optional, and the answer is
// the store's state (SandboxStore::Describe) either way.
#include <memory>

#include "platform/automation/Driver.h"

namespace Platform {

class SandboxStore;

// The operation for Driver::AddOperation. The store is held weakly: once it is gone the
// operation answers "not available".
Driver::Operation StoreOperation(std::weak_ptr<SandboxStore> store);

}  // namespace Platform
