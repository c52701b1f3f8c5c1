#pragma once
// One listing of the market browse list as the server sends it. Filled by Decode; read through
// IMarketItem.
#include <cstdint>
#include <span>
#include <string>

#include "client/api/records/IMarketItem.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Entity {

class MarketItem : public IMarketItem {
 public:
  const std::string& MarketId() const override { return marketId; }
  const std::string& UserId() const override { return userId; }
  const std::string& UserName() const override { return userName; }
  const std::string& ShortMessage() const override { return shortMessage; }
  const std::string& CardId() const override { return cardId; }
  std::int32_t Price() const override { return price; }

  static std::span<const JsonField<MarketItem>> Fields();

 private:
  std::string marketId;
  std::string userId;
  std::string userName;
  std::string shortMessage;
  std::string cardId;
  std::int32_t price = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
