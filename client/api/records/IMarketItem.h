#pragma once
// One listing of the market browse list as the rest of the app sees it: read-only, shared as
// std::shared_ptr<const IMarketItem>.
#include <cstdint>
#include <string>

namespace Corvel::Scripts::Data::Entity {

class IMarketItem {
 public:
  virtual ~IMarketItem() = default;

  // The listing's identifier, used to buy or withdraw it.
  virtual const std::string& MarketId() const = 0;
  virtual const std::string& UserId() const = 0;
  virtual const std::string& UserName() const = 0;
  virtual const std::string& ShortMessage() const = 0;
  virtual const std::string& CardId() const = 0;
  virtual std::int32_t Price() const = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
