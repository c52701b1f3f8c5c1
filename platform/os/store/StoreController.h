#pragma once
// The handle of an initialized store (given to StoreListener::OnInitialized): the products it
// sells, starting a purchase, and finishing a purchase that the app answered "Pending".
// It stays usable as long as the app keeps the shared_ptr, also after a later initialization
// (which hands out a new one).
//
// Every outcome arrives through the listener of the latest initialization, on a later frame,
// never inside the call. Frame thread only.
#include "platform/os/store/ProductCollection.h"
#include "platform/os/store/StoreTypes.h"

namespace Platform {

class StoreController {
 public:
  virtual ~StoreController() = default;

  // The configured products with the store's metadata; look one up with WithId(id).
  virtual const ProductCollection& Products() const = 0;
  // Starts the store's purchase of `product` (its own dialog, where the store has one). The
  // outcome is StoreListener::ProcessPurchase or OnPurchaseFailed; a product the store does not
  // sell fails with ProductUnavailable, a second purchase while one is being decided (or while
  // the same product has an unfinished purchase) with ExistingPurchasePending.
  virtual void InitiatePurchase(const Product& product) = 0;
  // Finishes a purchase the app answered with PurchaseProcessingResult::Pending: `purchase` is
  // the product as ProcessPurchase received it (its transactionId names the purchase). Once
  // confirmed the store forgets it and never delivers it again. Confirming a purchase the store
  // no longer holds is logged and otherwise harmless.
  virtual void ConfirmPendingPurchase(const Product& purchase) = 0;
};

}  // namespace Platform
