#pragma once
// What the app implements to hear from the store. Every callback runs on the frame thread, on a
// frame after the call that caused it. The store holds the listener only weakly: once the
// listener object is destroyed (its screen went away) nothing more is delivered to it, and a
// purchase that completes meanwhile stays unfinished at the store, to be delivered again at the
// next initialization.
//
// Hazard: a component that is a listener is destroyed at the end of a frame; a callback in that
// frame still reaches it, as any other handler would.
#include <memory>

#include "platform/os/store/StoreController.h"
#include "platform/os/store/StoreExtensions.h"
#include "platform/os/store/StoreTypes.h"

namespace Platform {

class StoreListener {
 public:
  StoreListener() : alive_(std::make_shared<bool>(true)) {}
  StoreListener(const StoreListener&) = delete;
  StoreListener& operator=(const StoreListener&) = delete;
  virtual ~StoreListener() { *alive_ = false; }

  // Initialization succeeded: the controller lists the products and buys them.
  virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                             std::shared_ptr<StoreExtensions> extensions) = 0;
  // Initialization failed; nothing else follows until the app initializes again.
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  // A purchase is paid: `purchase` is the product with the store's receipt and transaction id.
  // Answer Complete when the app has handed out what was bought, or Pending to keep the
  // purchase at the store until StoreController::ConfirmPendingPurchase. Unfinished purchases,
  // from this run or an earlier one, are delivered here again after each OnInitialized.
  virtual PurchaseProcessingResult ProcessPurchase(const Product& purchase) = 0;
  // A purchase failed; nothing was charged. The store's own code and message are in
  // StoreExtensions::LastStoreErrorCode / LastStoreErrorMessage.
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;

  // For the store: tells whether this listener still exists.
  std::weak_ptr<const bool> AliveToken() const { return alive_; }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace Platform
