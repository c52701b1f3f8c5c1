#pragma once
// The rates and line-up of one gacha series.
#include <memory>
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/GachaInfo.h"
#include "client/api/records/IGachaInfo.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class GachaInfoResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // Never null: a record of defaults when the answer had no "data".
  std::shared_ptr<const Entity::IGachaInfo> Data() const { return data; }

  static std::span<const JsonField<GachaInfoResponse>> Fields();

 private:
  std::shared_ptr<Entity::GachaInfo> data = std::make_shared<Entity::GachaInfo>();
};

}  // namespace Corvel::Scripts::Data::Response
