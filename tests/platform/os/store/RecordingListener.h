#pragma once
// A store listener for tests: every callback as one line, in order, and what it was handed.
#include <memory>
#include <string>
#include <vector>

#include "platform/os/store/StoreListener.h"

namespace Platform::Testing {

// Remembers every callback, in order, as one line each, and keeps what it was handed.
class RecordingListener : public Platform::StoreListener {
 public:
  void OnInitialized(std::shared_ptr<Platform::StoreController> c,
                     std::shared_ptr<Platform::StoreExtensions> e) override {
    controller = std::move(c);
    extensions = std::move(e);
    events.push_back("initialized");
  }
  void OnInitializeFailed(Platform::InitializationFailureReason reason) override {
    events.push_back("init failed " + std::string(Platform::ReasonName(reason)));
  }
  Platform::PurchaseProcessingResult ProcessPurchase(const Platform::Product& purchase) override {
    purchases.push_back(purchase);
    events.push_back("purchase " + purchase.id);
    return answer;
  }
  void OnPurchaseFailed(const Platform::Product& product, Platform::PurchaseFailureReason reason) override {
    events.push_back("failed " + product.id + " " + std::string(Platform::ReasonName(reason)));
    if (extensions) {
      errorCodes.push_back(extensions->LastStoreErrorCode());
      errorMessages.push_back(extensions->LastStoreErrorMessage());
    }
  }

  Platform::PurchaseProcessingResult answer = Platform::PurchaseProcessingResult::Complete;
  std::shared_ptr<Platform::StoreController> controller;
  std::shared_ptr<Platform::StoreExtensions> extensions;
  std::vector<std::string> events;
  std::vector<Platform::Product> purchases;
  std::vector<std::string> errorCodes;
  std::vector<std::string> errorMessages;
};

}  // namespace Platform::Testing
