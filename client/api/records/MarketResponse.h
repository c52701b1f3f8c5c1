#pragma once
// A list of full listings; no call of the client decodes it yet.
#include <memory>
#include <span>
#include <vector>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/IMarket.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/Market.h"

namespace Corvel::Scripts::Data::Response {

class MarketResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // A new list on every call; the elements are shared.
  std::vector<std::shared_ptr<const Entity::IMarket>> Data() const {
    return {data.begin(), data.end()};
  }

  static std::span<const JsonField<MarketResponse>> Fields();

 private:
  std::vector<std::shared_ptr<const Entity::Market>> data;
};

}  // namespace Corvel::Scripts::Data::Response
