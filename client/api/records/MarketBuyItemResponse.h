#pragma once
// The holding the buyer now owns.
#include <memory>
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/IHoldingCard.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class MarketBuyItemResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // Never null: a record of defaults when the answer had no "data".
  std::shared_ptr<const Entity::IHoldingCard> Data() const { return data; }

  static std::span<const JsonField<MarketBuyItemResponse>> Fields();

 private:
  std::shared_ptr<Entity::HoldingCard> data = std::make_shared<Entity::HoldingCard>();
};

}  // namespace Corvel::Scripts::Data::Response
