#pragma once
// The values of in-app store purchasing: products, their per-store ids and metadata, and the
// reasons a store gives when initialization or a purchase fails. Products are opaque to the
// platform: an id, a title and a price text, nothing about what the app sells.
//
// Every reason has a stable name (ReasonName / ParseReason) used in log lines and by the
// automation "store" operation.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The names of the stores a product can carry an id for.
namespace StoreNames {
inline constexpr const char* GooglePlay = "GooglePlay";
inline constexpr const char* AppleAppStore = "AppleAppStore";
}  // namespace StoreNames

// Only consumables are sold: each purchase is used up once the app has handed out what it buys.
enum class ProductType { Consumable };

// A product's id at each store: store name (StoreNames) -> the id that store knows it by.
using StoreIds = std::map<std::string, std::string>;

// What the store shows of a product, in the device's language.
struct ProductMetadata {
  std::string localizedTitle;
  std::string localizedPriceString;  // the price as the store writes it, with its currency
};

// A product as the initialized store knows it. In a purchase (ProcessPurchase) it also carries
// the store's receipt and transaction id; elsewhere both are empty.
struct Product {
  std::string id;               // the app-wide id the product was configured under
  std::string storeSpecificId;  // its id at the store being used
  ProductType type = ProductType::Consumable;
  ProductMetadata metadata;
  bool availableToPurchase = false;  // false: the store does not sell it (purchases fail)
  std::string receipt;               // purchase only: the store's receipt text (JSON)
  std::string transactionId;         // purchase only: the store's id of this purchase

  bool HasReceipt() const { return !receipt.empty(); }
};

// Why initialization failed.
enum class InitializationFailureReason {
  PurchasingUnavailable,  // purchasing is not allowed or not possible on the device
  NoProductsAvailable,    // none of the configured products is sold by the store
  AppNotKnown,            // the store does not recognise the app
};

// Why a purchase failed.
enum class PurchaseFailureReason {
  PurchasingUnavailable,    // purchasing is switched off on the device
  ExistingPurchasePending,  // an earlier purchase is still unfinished
  ProductUnavailable,       // the store does not sell the product (or it is unknown)
  SignatureInvalid,         // the receipt's signature did not verify
  UserCancelled,            // the user closed the store's purchase dialog
  PaymentDeclined,          // the payment was refused
  DuplicateTransaction,     // the store saw this transaction already
  Unknown,                  // anything else: the store's error code and message tell more
};

// What the app answers to ProcessPurchase.
enum class PurchaseProcessingResult {
  Complete,  // the app has handed out the purchase: the store may forget it now
  Pending,   // not yet: the store keeps it and delivers it again at the next initialization,
             // until the app calls StoreController::ConfirmPendingPurchase
};

// Stable snake_case names: "purchasing_unavailable", "no_products_available", "app_not_known";
// "purchasing_unavailable", "existing_purchase_pending", "product_unavailable",
// "signature_invalid", "user_cancelled", "payment_declined", "duplicate_transaction", "unknown".
std::string_view ReasonName(InitializationFailureReason reason);
std::string_view ReasonName(PurchaseFailureReason reason);
std::optional<InitializationFailureReason> ParseInitializationFailureReason(std::string_view name);
std::optional<PurchaseFailureReason> ParsePurchaseFailureReason(std::string_view name);

}  // namespace Platform
