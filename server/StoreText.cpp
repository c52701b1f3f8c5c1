/*
 * Converts between numbers and their stored or requested text, without shared state. ParseInteger
 * is the one strict parser; ParseId narrows it to positive values and SplitCounts applies it to
 * each part between commas.
 */
#include "server/StoreText.h"

#include <charconv>

namespace Corvel::Server::StoreText {

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12x" is refused although 12 was read.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseId(std::string_view text) {
  auto value = ParseInteger(text);
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

std::string JoinCounts(const std::vector<int>& counts) {
  std::string text;
  for (int count : counts) {
    if (!text.empty()) text += ",";
    text += std::to_string(count);
  }
  return text;
}

std::vector<int> SplitCounts(const std::string& text) {
  std::vector<int> counts;
  std::size_t start = 0;
  // The <= lets the part after the last comma be looked at, even when empty. "1,,7" gives 1 and 7,
  // and "" gives no counts; start then passes the size and ends the loop.
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (auto value = ParseInteger(std::string_view(text).substr(start, comma - start))) {
      counts.push_back(static_cast<int>(*value));
    }
    start = comma + 1;
  }
  return counts;
}

}  // namespace Corvel::Server::StoreText
