#pragma once
// One card owned by a user as the server sends it (holdings lists, gacha draws, a purchase).
// Filled by Decode; read through IHoldingCard. "deleted_at" is kept though nothing reads it.
#include <span>
#include <string>

#include "client/api/records/Card.h"
#include "client/api/records/IHoldingCard.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/User.h"

namespace Corvel::Scripts::Data::Entity {

class HoldingCard : public IHoldingCard {
 public:
  const std::string& Id() const override { return id; }
  const std::string& UserId() const override { return userId; }
  const IUser& User() const override { return user; }
  const std::string& CardId() const override { return cardId; }
  const ICard& CardEntity() const override { return card; }
  const std::string& ReceiptId() const override { return receiptId; }
  const std::string& CreatedAt() const override { return createdAt; }
  const std::string& UpdatedAt() const override { return updatedAt; }

  static std::span<const JsonField<HoldingCard>> Fields();

 private:
  std::string id;
  std::string userId;
  std::string cardId;
  std::string receiptId;
  std::string createdAt;
  std::string updatedAt;
  std::string deletedAt;
  Entity::User user;
  Entity::Card card;
};

}  // namespace Corvel::Scripts::Data::Entity
