#pragma once
#include <functional>
#include <memory>

#include "client/api/records/ICard.h"
namespace Corvel::Scripts::Domain {
class CardResourceManager {
 public:
  static void CardPreparationInitialize(const std::shared_ptr<const Data::Entity::ICard>&) {}
  static int GetDownloadQueueCount() { return 0; }
  static int GetWaitingDownloadCount() { return 0; }
  static void StartDownloadOperation(std::function<void()>) {}
};
}  // namespace Corvel::Scripts::Domain
