/*
 * Reads and changes the name through user; without one, the name reads as empty and a change is
 * dropped.
 */
#include "client/storage/UserName.h"

namespace Corvel::Domain::User {

std::string UserName::GetUserName() const {
  return user ? user->Name() : std::string();
}

void UserName::ChangeUserName(std::string userName) {
  if (user) user->SetName(std::move(userName));
}

}  // namespace Corvel::Domain::User
