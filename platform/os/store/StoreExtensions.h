#pragma once
// Store-specific extras of an initialized store (given to StoreListener::OnInitialized), for
// diagnostics: what the store itself said about the last failed purchase.
#include <string>

namespace Platform {

class StoreExtensions {
 public:
  virtual ~StoreExtensions() = default;

  // The store being used ("GooglePlay", "AppleAppStore").
  virtual std::string StoreName() const = 0;
  // The store's own error code of the last failed purchase, as the store writes it (empty when
  // no purchase has failed since initialization).
  virtual std::string LastStoreErrorCode() const = 0;
  // The store's own message for that failure (empty when none).
  virtual std::string LastStoreErrorMessage() const = 0;
};

}  // namespace Platform
