#pragma once
// The signed-in user's own listings.
#include <memory>
#include <span>
#include <vector>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/MarketByUser.h"

namespace Corvel::Scripts::Data::Response {

class MarketByUserResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // A new list on every call; the elements are shared.
  std::vector<std::shared_ptr<const Entity::MarketByUser>> Data() const { return data; }

  static std::span<const JsonField<MarketByUserResponse>> Fields();

 private:
  std::vector<std::shared_ptr<const Entity::MarketByUser>> data;
};

}  // namespace Corvel::Scripts::Data::Response
