#pragma once
// A holder for the user's one-line message beside UserName. Nothing in the app uses it: the
// message is shown from the user record and changed through the server's own request, so Get()
// gives the empty text and Change() does nothing (and never calls errorCallback). Kept so the
// user-domain group is complete; give it behaviour only together with a caller.
#include <functional>
#include <memory>
#include <string>

#include "client/api/records/IUser.h"

namespace Corvel::Domain::User {

class UserShortMessage {
 public:
  explicit UserShortMessage(std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> user)
      : user(std::move(user)) {}

  std::string Get() const { return std::string(); }
  void Change(const std::string& message, const std::function<void(std::string)>& errorCallback) {
    (void)message;
    (void)errorCallback;
  }

 private:
  std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> user;
};

}  // namespace Corvel::Domain::User
