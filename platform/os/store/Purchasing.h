#pragma once
// The app's way to the in-app store. Start-up installs the service of the device (on these
// machines the SandboxStore, see client/AppHost.cpp); the app then only calls Initialize:
//
//   Platform::ConfigurationBuilder config;
//   config.AddProduct("app.product.id", Platform::ProductType::Consumable,
//                     {{Platform::StoreNames::GooglePlay, "google.id"},
//                      {Platform::StoreNames::AppleAppStore, "apple.id"}});
//   Platform::Purchasing::Initialize(*this, config);  // this: a Platform::StoreListener
//
// The listener then hears OnInitialized (with the controller to buy through) or
// OnInitializeFailed, on a later frame, followed by ProcessPurchase for every purchase left
// unfinished earlier. Initializing again (a screen enabled again) replaces the listener; the
// earlier one hears nothing more.
//
// Tests of app code install a SandboxStore of their own (over a temporary cache directory) or
// a fake PurchasingService. Frame thread only.
#include <memory>

#include "platform/os/store/ConfigurationBuilder.h"
#include "platform/os/store/PurchasingService.h"
#include "platform/os/store/StoreListener.h"

namespace Platform {

class Purchasing {
 public:
  // Starts initializing the installed service with these products; outcomes go to `listener`,
  // which is held weakly (see StoreListener). Without a service installed the call is logged as
  // an error and the listener hears nothing.
  static void Initialize(StoreListener& listener, const ConfigurationBuilder& configuration);

  // The device's store service (start-up, tests). Null uninstalls it.
  static void Install(std::shared_ptr<PurchasingService> service);
  static std::shared_ptr<PurchasingService> Service();
};

}  // namespace Platform
