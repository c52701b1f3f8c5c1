#pragma once
// A user account as the server sends it (the signed-in user, a holding's owner, a seller).
// Filled by Decode; read through IUser. The "mybest" members are kept although nothing reads
// them yet, so the record holds everything the server says about a user.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "client/api/records/IUser.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Entity {

class User : public IUser {
 public:
  const std::string& Id() const override { return id; }
  const std::string& Name() const override { return name; }
  void SetName(std::string value) override { name = std::move(value); }
  const std::string& ShortMessage() const override { return shortMessage; }
  std::int32_t Coin() const override { return coin; }
  std::int32_t Score() const override { return score; }
  bool IsGoogleAuth() const override { return !googleAuthId.empty(); }
  const std::string& CreatedAt() const override { return createdAt; }
  const std::string& UpdatedAt() const override { return updatedAt; }

  static std::span<const JsonField<User>> Fields();

 private:
  std::string id;
  std::string name;
  std::string shortMessage;
  std::string googleAuthId;
  std::string mybest1;
  std::string mybest2;
  std::string mybest3;
  std::int32_t coin = 0;
  std::int32_t score = 0;
  std::string createdAt;
  std::string updatedAt;
};

}  // namespace Corvel::Scripts::Data::Entity
