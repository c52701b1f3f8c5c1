#pragma once
// A market listing in full, as the rest of the app sees it: read-only. The seller and the listed
// holding live inside the listing: their references are valid while the listing is.
#include <cstdint>
#include <string>

#include "client/api/records/IHoldingCard.h"
#include "client/api/records/IUser.h"

namespace Corvel::Scripts::Data::Entity {

class IMarket {
 public:
  virtual ~IMarket() = default;

  virtual const std::string& Id() const = 0;
  virtual const std::string& DisposalUserId() const = 0;
  virtual const IUser& DisposalUser() const = 0;
  virtual const std::string& PurchaseUserId() const = 0;
  virtual const std::string& DisposalDistributionCardId() const = 0;
  virtual const IHoldingCard& DisposalHoldingCard() const = 0;
  virtual std::int32_t Price() const = 0;
  // True when the server's sold flag is greater than 0.
  virtual bool IsSold() const = 0;
  virtual const std::string& CreatedAt() const = 0;
  virtual const std::string& UpdatedAt() const = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
