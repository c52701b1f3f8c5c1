#pragma once
// The server calls about users. Every operation returns at once; the payload arrives through
// `callback` on a later frame, or the failure text through `error` after the server-failure
// popup. Either callback may be empty. Calls made for the signed-in user send the access token
// (created and saved first when none exists); calls that name a user by identifier send none.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/IHoldingCard.h"
#include "client/api/records/IUser.h"

namespace Corvel::Scripts::Controller {

class UserController {
 public:
  using ErrorCallback = std::function<void(const std::string&)>;
  using UserCallback = std::function<void(std::shared_ptr<Data::Entity::IUser>)>;
  using BoolCallback = std::function<void(bool)>;
  using HoldingsCallback =
      std::function<void(std::vector<std::shared_ptr<const Data::Entity::IHoldingCard>>)>;

  static void GetUserRequest(UserCallback callback, ErrorCallback error);
  static void GetOtherUserRequest(const std::string& userId, UserCallback callback,
                                  ErrorCallback error);
  static void IsLoginRequest(BoolCallback callback, ErrorCallback error);
  static void ChangeUserNameRequest(const std::string& name, BoolCallback callback,
                                    ErrorCallback error);
  static void ChangeShortMessageRequest(const std::string& message, BoolCallback callback,
                                        ErrorCallback error);
  static void GetUserHoldingCard(const std::string& userId, HoldingsCallback callback,
                                 ErrorCallback error);
  static void GetLoginBonus(BoolCallback callback, ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
