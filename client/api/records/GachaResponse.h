#pragma once
// The holdings a draw just created, in the order received; also the shape of a user's
// holdings list when it is fetched directly.
#include <memory>
#include <span>
#include <vector>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/IHoldingCard.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class GachaResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // A new list on every call; the elements are shared.
  std::vector<std::shared_ptr<const Entity::IHoldingCard>> Data() const {
    return {data.begin(), data.end()};
  }

  static std::span<const JsonField<GachaResponse>> Fields();

 private:
  std::vector<std::shared_ptr<const Entity::HoldingCard>> data;
};

}  // namespace Corvel::Scripts::Data::Response
