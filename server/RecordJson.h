#pragma once
// Writes the JSON records that clients decode: member keys exactly as clients read them,
// integers as JSON integers, rates as strings, flags ("is_valid", "is_sold") as integers and the
// listed holding of a market record under "disposalHoldingCard". Identifiers are strings.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/CardRecord.h"
#include "server/GachaSeries.h"
#include "server/HoldingRow.h"
#include "server/UserRow.h"

namespace Corvel::Server {

class RecordJson {
 public:
  static nlohmann::json Card(const CardRecord& card);
  // includeGoogle is true only for the account's own record: another user's record never
  // carries their Google identity.
  static nlohmann::json User(const UserRow& user, bool includeGoogle);
  static nlohmann::json Holding(const HoldingRow& holding, const nlohmann::json& owner,
                                const nlohmann::json& card);
  static nlohmann::json GachaInfo(const GachaSeries& series, const std::vector<CardRecord>& cards);
};

}  // namespace Corvel::Server
