#pragma once
// A user account as the rest of the app sees it. Only the name can change, and only in memory
// (after the server accepted a new name), so the signed-in user is shared as
// std::shared_ptr<IUser> and everyone holding it sees the new name.
#include <cstdint>
#include <string>

namespace Corvel::Scripts::Data::Entity {

class IUser {
 public:
  virtual ~IUser() = default;

  virtual const std::string& Id() const = 0;
  virtual const std::string& Name() const = 0;
  // Changes the record in memory only; nothing is sent to the server.
  virtual void SetName(std::string name) = 0;
  virtual const std::string& ShortMessage() const = 0;
  virtual std::int32_t Coin() const = 0;
  virtual std::int32_t Score() const = 0;
  // True when the account is linked to a Google account.
  virtual bool IsGoogleAuth() const = 0;
  virtual const std::string& CreatedAt() const = 0;
  virtual const std::string& UpdatedAt() const = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
