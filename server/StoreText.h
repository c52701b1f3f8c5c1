// Text forms the game store reads and writes: strict decimals from request parameters and the
// comma-separated draw counts of a gacha series as the database keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Server::StoreText {

// Digits only (an optional leading '-'), no spaces, no overflow; nullopt otherwise.
std::optional<std::int64_t> ParseInteger(std::string_view text);
// A positive row id, or nullopt.
std::optional<std::int64_t> ParseId(std::string_view text);
// "1,4,7" and back; parts that are not decimals are skipped on the way back.
std::string JoinCounts(const std::vector<int>& counts);
std::vector<int> SplitCounts(const std::string& text);

}  // namespace Corvel::Server::StoreText
