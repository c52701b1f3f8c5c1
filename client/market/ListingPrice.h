#pragma once
// The price rule of a listing: a whole number of coins from 1 to 9999. Reads the text of the
// price field as typed: an optional minus and decimal digits, nothing else (no sign "+", no
// spaces, no point). Text that is no such number, and any negative number however long, counts as
// too low; a positive number of 10000 or more, also one beyond 32 bits, counts as too high.
#include <cstdint>
#include <string_view>

namespace Corvel::Scripts::Domain::Market {

class ListingPrice {
 public:
  static constexpr std::int32_t Min = 1;
  static constexpr std::int32_t Max = 9999;

  enum class Verdict { Accepted, TooLow, TooHigh };
  struct Result {
    Verdict verdict = Verdict::TooLow;
    std::int32_t price = 0;  // the price when accepted
  };

  static Result Read(std::string_view text);
};

}  // namespace Corvel::Scripts::Domain::Market
