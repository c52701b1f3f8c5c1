// The price rule of a listing, read from the price field's text.
#include <gtest/gtest.h>

#include "client/market/ListingPrice.h"

using Corvel::Scripts::Domain::Market::ListingPrice;
using Verdict = ListingPrice::Verdict;

// Text holding anything but digits counts as too low, not as a separate error. A number too large
// for an int is still too high: 2147483648 must not wrap to a negative value and come out as too
// low.
TEST(ListingPrice, WholeNumbersFromOneTo9999AreAcceptedEverythingElseIsTooLowOrTooHigh) {
  struct Case {
    const char* text;
    Verdict verdict;
    // Compared in accepted rows alone; the 0 elsewhere is filler. Leading zeros drop out, so
    // "0099" gives 99.
    int price;
  } cases[] = {
      {"1", Verdict::Accepted, 1},
      {"9999", Verdict::Accepted, 9999},
      {"0099", Verdict::Accepted, 99},
      {"10000", Verdict::TooHigh, 0},
      {"2147483647", Verdict::TooHigh, 0},
      {"2147483648", Verdict::TooHigh, 0},
      {"99999999999999999999999", Verdict::TooHigh, 0},
      {"0", Verdict::TooLow, 0},
      {"-0", Verdict::TooLow, 0},
      {"-5", Verdict::TooLow, 0},
      {"-2147483649", Verdict::TooLow, 0},
      {"", Verdict::TooLow, 0},
      {"-", Verdict::TooLow, 0},
      {"abc", Verdict::TooLow, 0},
      {"12.5", Verdict::TooLow, 0},
      {"+5", Verdict::TooLow, 0},
      {" 5", Verdict::TooLow, 0},
      {"5 ", Verdict::TooLow, 0},
      {"１２", Verdict::TooLow, 0},
      {"1e3", Verdict::TooLow, 0},
  };
  for (const Case& c : cases) {
    ListingPrice::Result r = ListingPrice::Read(c.text);
    // The quotes make the empty and space-padded rows readable in a failure message.
    EXPECT_EQ(r.verdict, c.verdict) << '"' << c.text << '"';
    if (c.verdict == Verdict::Accepted) {
      EXPECT_EQ(r.price, c.price) << c.text;
    }
  }
}
