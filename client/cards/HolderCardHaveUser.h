#pragma once
// Made from a user and keeping nothing of it: a marker type of the domain layer with no
// operation.
#include "client/api/records/IUser.h"

namespace Corvel::Scripts::Domain::Holder {

class HolderCardHaveUser {
 public:
  explicit HolderCardHaveUser(const Data::Entity::IUser& /*user*/) {}
};

}  // namespace Corvel::Scripts::Domain::Holder
