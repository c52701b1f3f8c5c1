#pragma once
// The listing just created.
#include <memory>
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/IMarket.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/Market.h"

namespace Corvel::Scripts::Data::Response {

class CreateMarketResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // Never null: a record of defaults when the answer had no "data".
  std::shared_ptr<const Entity::IMarket> Data() const { return data; }

  static std::span<const JsonField<CreateMarketResponse>> Fields();

 private:
  std::shared_ptr<Entity::Market> data = std::make_shared<Entity::Market>();
};

}  // namespace Corvel::Scripts::Data::Response
