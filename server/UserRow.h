#pragma once
// One row of the users table as the answers need it.
#include <cstdint>
#include <string>

namespace Corvel::Server {

struct UserRow {
  std::int64_t id = 0;
  std::string name;
  std::string shortMessage;
  std::string googleAuthId;
  std::int64_t coin = 0;
  std::int64_t score = 0;
  std::string createdAt;
  std::string updatedAt;
};

}  // namespace Corvel::Server
