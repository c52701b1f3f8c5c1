#pragma once
// A market listing as the server sends it (the answer to creating a listing). Filled by Decode;
// read through IMarket. The listed holding comes only under the camelCase key
// "disposalHoldingCard"; a snake_case "disposal_holding_card" is an unknown member and ignored.
#include <cstdint>
#include <span>
#include <string>

#include "client/api/records/HoldingCard.h"
#include "client/api/records/IMarket.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/User.h"

namespace Corvel::Scripts::Data::Entity {

class Market : public IMarket {
 public:
  const std::string& Id() const override { return id; }
  const std::string& DisposalUserId() const override { return disposalUserId; }
  const IUser& DisposalUser() const override { return disposalUser; }
  const std::string& PurchaseUserId() const override { return purchaseUserId; }
  const std::string& DisposalDistributionCardId() const override {
    return disposalDistributionCardId;
  }
  const IHoldingCard& DisposalHoldingCard() const override { return disposalHoldingCard; }
  std::int32_t Price() const override { return price; }
  bool IsSold() const override { return isSold > 0; }
  const std::string& CreatedAt() const override { return createdAt; }
  const std::string& UpdatedAt() const override { return updatedAt; }

  static std::span<const JsonField<Market>> Fields();

 private:
  std::string id;
  std::string disposalUserId;
  User disposalUser;
  std::string purchaseUserId;
  std::string disposalDistributionCardId;
  HoldingCard disposalHoldingCard;
  std::int32_t price = 0;
  std::int32_t isSold = 0;
  std::string createdAt;
  std::string updatedAt;
};

}  // namespace Corvel::Scripts::Data::Entity
