/*
 * Judges the typed price in one pass; a character that is no digit makes the text too low, even
 * after the value has passed Max.
 */
#include "client/market/ListingPrice.h"

namespace Corvel::Scripts::Domain::Market {

ListingPrice::Result ListingPrice::Read(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return {Verdict::TooLow, 0};
  std::int64_t value = 0;
  bool beyondMax = false;
  for (char c : digits) {
    if (c < '0' || c > '9') return {Verdict::TooLow, 0};
    // Once past the bound the exact value no longer matters (and must not overflow).
    if (!beyondMax) {
      // Cannot overflow: value is at most 9999 before this step, so at most 99999 after it.
      value = value * 10 + (c - '0');
      beyondMax = value > Max;
    }
  }
  // "-0" gets past this test and is refused below Min instead.
  if (negative && (value != 0 || beyondMax)) return {Verdict::TooLow, 0};
  if (beyondMax) return {Verdict::TooHigh, 0};
  if (value < Min) return {Verdict::TooLow, 0};
  return {Verdict::Accepted, static_cast<std::int32_t>(value)};
}

}  // namespace Corvel::Scripts::Domain::Market
