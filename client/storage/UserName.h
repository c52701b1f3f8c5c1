#pragma once
// The user's display name, read from and changed on the shared user record. A change is in
// memory only: the server learns of a new name through its own request, and this only mirrors
// what the server accepted so every holder of the record shows it.
#include <memory>
#include <string>

#include "client/api/records/IUser.h"

namespace Corvel::Domain::User {

class UserName {
 public:
  explicit UserName(std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> user)
      : user(std::move(user)) {}

  // Empty when there is no record.
  std::string GetUserName() const;
  void ChangeUserName(std::string userName);

 private:
  std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> user;
};

}  // namespace Corvel::Domain::User
