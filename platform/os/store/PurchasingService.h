#pragma once
// A store backend: what Purchasing::Initialize hands the app's request to. The SandboxStore is
// the one on these machines; a test of app code may install its own.
#include "platform/os/store/ConfigurationBuilder.h"
#include "platform/os/store/StoreListener.h"

namespace Platform {

class PurchasingService {
 public:
  virtual ~PurchasingService() = default;
  // See Purchasing::Initialize. Must not call the listener inside the call.
  virtual void Initialize(StoreListener& listener, const ConfigurationBuilder& configuration) = 0;
};

}  // namespace Platform
