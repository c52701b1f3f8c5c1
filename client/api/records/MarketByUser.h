#pragma once
// One of the signed-in user's own listings as the server sends it. It has no interface: screens
// use the record itself, shared as std::shared_ptr<const MarketByUser>.
#include <cstdint>
#include <span>
#include <string>

#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Entity {

class MarketByUser {
 public:
  // The listing's identifier, used to withdraw it.
  const std::string& MarketId() const { return marketId; }
  const std::string& HoldingCardId() const { return holdingCardId; }
  std::int32_t Price() const { return price; }
  const std::string& CardId() const { return cardId; }
  const std::string& CreatedAt() const { return createdAt; }

  static std::span<const JsonField<MarketByUser>> Fields();

 private:
  std::string marketId;
  std::string holdingCardId;
  std::int32_t price = 0;
  std::string cardId;
  std::string createdAt;
};

}  // namespace Corvel::Scripts::Data::Entity
