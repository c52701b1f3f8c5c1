#pragma once
// The signed-in user or another user. The payload is shared as std::shared_ptr<IUser> so that a
// changed name is seen by everyone holding the record.
#include <memory>
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/IUser.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/User.h"

namespace Corvel::Scripts::Data::Response {

class UserResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // Never null: a record of defaults when the answer had no "data".
  std::shared_ptr<Entity::IUser> Data() const { return data; }

  static std::span<const JsonField<UserResponse>> Fields();

 private:
  std::shared_ptr<Entity::User> data = std::make_shared<Entity::User>();
};

}  // namespace Corvel::Scripts::Data::Response
