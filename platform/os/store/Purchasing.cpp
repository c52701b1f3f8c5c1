/*
 * Holds the one installed store service for the process and forwards initialization to it, so
 * Install has to come before Initialize.
 */
#include "platform/os/store/Purchasing.h"

#include "platform/core/Log.h"

namespace Platform {
namespace {
std::shared_ptr<PurchasingService>& Installed() {
  // Created empty on first use.
  static std::shared_ptr<PurchasingService> service;
  return service;
}
}  // namespace

void Purchasing::Initialize(StoreListener& listener, const ConfigurationBuilder& configuration) {
  // A copy of the pointer keeps the service alive during the call, even if Install replaces it
  // meanwhile.
  std::shared_ptr<PurchasingService> service = Installed();
  if (!service) {
    Log::Error("store: no purchasing service is installed; the app's start-up installs one "
               "(Platform::Purchasing::Install) before any screen initializes the store");
    return;
  }
  service->Initialize(listener, configuration);
}

void Purchasing::Install(std::shared_ptr<PurchasingService> service) {
  Installed() = std::move(service);
}

std::shared_ptr<PurchasingService> Purchasing::Service() {
  return Installed();
}

}  // namespace Platform
