/*
 * Builds the address of each user call and sends it as a GET, the name and message changes
 * included. Calls for the signed-in user put the token in the query string, while calls for a
 * named user put the identifier in the path. File-local helpers take the finished address and pass
 * the decoded payload to the caller's callback; the holdings call does this itself because its
 * payload is a list.
 */
#include "client/api/UserController.h"

#include "client/api/APIURIConst.h"
#include "client/api/ControllerRequest.h"
#include "client/api/records/GetHoldingCardsResponse.h"
#include "client/api/records/IsLoginResponse.h"
#include "client/api/records/LoginBonusResponse.h"
#include "client/api/records/UserNameChangeResponse.h"
#include "client/api/records/UserResponse.h"

namespace Corvel::Scripts::Controller {

using Core::APIURIConst;
using Core::ControllerRequest;
using Data::Response::GetHoldingCardsResponse;
using Data::Response::IsLoginResponse;
using Data::Response::LoginBonusResponse;
using Data::Response::UserNameChangeResponse;
using Data::Response::UserResponse;

namespace {

// Shared by the two calls that yield a user record. The callback is moved into the lambda, so it
// outlives this function and is still there when the answer arrives.
void SendUser(const std::string& path, UserController::UserCallback callback,
              UserController::ErrorCallback error) {
  ControllerRequest::Get<UserResponse>(
      path,
      [callback = std::move(callback)](const UserResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

// T is the response record; no argument mentions it, so each call must name it. Its Data() has to
// convert to bool.
template <class T>
void SendBool(const std::string& path, UserController::BoolCallback callback,
              UserController::ErrorCallback error) {
  ControllerRequest::Get<T>(
      path,
      [callback = std::move(callback)](const T& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace

void UserController::GetUserRequest(UserCallback callback, ErrorCallback error) {
  SendUser(std::string(APIURIConst::GetUser) + "?access_token=" + ControllerRequest::EncodedToken(),
           std::move(callback), std::move(error));
}

void UserController::GetOtherUserRequest(const std::string& userId, UserCallback callback,
                                         ErrorCallback error) {
  // Nothing is inserted between the two pieces, so any separating slash has to come from the
  // constant itself.
  SendUser(std::string(APIURIConst::GetOtherUser) + ControllerRequest::Encode(userId),
           std::move(callback), std::move(error));
}

void UserController::IsLoginRequest(BoolCallback callback, ErrorCallback error) {
  SendBool<IsLoginResponse>(
      std::string(APIURIConst::IsLogin) + "?access_token=" + ControllerRequest::EncodedToken(),
      std::move(callback), std::move(error));
}

void UserController::ChangeUserNameRequest(const std::string& name, BoolCallback callback,
                                           ErrorCallback error) {
  // The name is free text: a raw "&" or "#" in it would end the parameter early, hence the
  // encoding.
  SendBool<UserNameChangeResponse>(std::string(APIURIConst::ChangeUserName) +
                                       "?access_token=" + ControllerRequest::EncodedToken() +
                                       "&name=" + ControllerRequest::Encode(name),
                                   std::move(callback), std::move(error));
}

void UserController::ChangeShortMessageRequest(const std::string& message, BoolCallback callback,
                                               ErrorCallback error) {
  // Decodes into the same record type as the name change; only the address and the parameter
  // differ.
  SendBool<UserNameChangeResponse>(std::string(APIURIConst::ChangeShortMessage) +
                                       "?access_token=" + ControllerRequest::EncodedToken() +
                                       "&message=" + ControllerRequest::Encode(message),
                                   std::move(callback), std::move(error));
}

void UserController::GetUserHoldingCard(const std::string& userId, HoldingsCallback callback,
                                        ErrorCallback error) {
  // The identifier sits in the middle of the path, where a raw "/" or "?" would change which
  // address is asked for.
  ControllerRequest::Get<GetHoldingCardsResponse>(
      "user/" + ControllerRequest::Encode(userId) + "/holding_cards",
      [callback = std::move(callback)](const GetHoldingCardsResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

void UserController::GetLoginBonus(BoolCallback callback, ErrorCallback error) {
  // The path is a literal here rather than an APIURIConst entry, so a change of address has to be
  // made on this line.
  SendBool<LoginBonusResponse>(
      "request/login_bonus?access_token=" + ControllerRequest::EncodedToken(), std::move(callback),
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
