#pragma once
// One row of the holdings table: one card owned by one user.
#include <cstdint>
#include <string>

namespace Corvel::Server {

struct HoldingRow {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::string cardId;
  std::string receiptId;
  std::string createdAt;
  std::string updatedAt;
};

}  // namespace Corvel::Server
