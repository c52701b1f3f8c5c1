#pragma once
// The market browse list.
#include <memory>
#include <span>
#include <vector>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/IMarketItem.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/MarketItem.h"

namespace Corvel::Scripts::Data::Response {

class MarketItemResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // A new list on every call; the elements are shared.
  std::vector<std::shared_ptr<const Entity::IMarketItem>> Data() const {
    return {data.begin(), data.end()};
  }

  static std::span<const JsonField<MarketItemResponse>> Fields();

 private:
  std::vector<std::shared_ptr<const Entity::MarketItem>> data;
};

}  // namespace Corvel::Scripts::Data::Response
