#pragma once
// The rates and line-up of one gacha series as the rest of the app sees it: read-only.
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"

namespace Corvel::Scripts::Data::Entity {

class IGachaInfo {
 public:
  virtual ~IGachaInfo() = default;

  // Appearance rates of 1 to 4 stars in percent, as the server wrote them.
  virtual const std::string& Rate1() const = 0;
  virtual const std::string& Rate2() const = 0;
  virtual const std::string& Rate3() const = 0;
  virtual const std::string& Rate4() const = 0;
  // A new list on every call; the cards themselves are shared, not copied.
  virtual std::vector<std::shared_ptr<const ICard>> Cards() const = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
