#pragma once
// One card owned by a user, as the rest of the app sees it: read-only. Lists of holdings are
// handed on as std::shared_ptr<const IHoldingCard>. The nested owner and card live inside the
// holding: their references are valid while the holding is.
#include <string>

#include "client/api/records/ICard.h"
#include "client/api/records/IUser.h"

namespace Corvel::Scripts::Data::Entity {

class IHoldingCard {
 public:
  virtual ~IHoldingCard() = default;

  // The holding's identifier (what the market calls "holding_card_id").
  virtual const std::string& Id() const = 0;
  virtual const std::string& UserId() const = 0;
  // The owner as the server embedded it; a record of defaults when it sent none.
  virtual const IUser& User() const = 0;
  virtual const std::string& CardId() const = 0;
  // The card as the server embedded it; screens look cards up by CardId() in the catalogue.
  virtual const ICard& CardEntity() const = 0;
  virtual const std::string& ReceiptId() const = 0;
  virtual const std::string& CreatedAt() const = 0;
  // Sort key of the acquisition order, compared as text.
  virtual const std::string& UpdatedAt() const = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
