/*
 * Checks the conversion between LocalDateTime and text in both directions: one written form that
 * must be exact, several accepted forms when reading, and texts that Parse must refuse by
 * returning an empty result.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/storage/LocalDateTimeText.h"

namespace {

using Corvel::Data::LocalDateTimeText;
using Platform::LocalDateTime;

TEST(LocalDateTimeText, WritesIso8601WithOffsetAndReadsItBack) {
  // The last two arguments are 7 milliseconds and an offset of 540 minutes, which appear in the
  // text as .007 and +09:00.
  const LocalDateTime moment = LocalDateTime::FromLocal(2026, 12, 23, 9, 5, 3, 7, 540);
  const std::string text = LocalDateTimeText::Format(moment);
  EXPECT_EQ(text, "2026-12-23T09:05:03.007+09:00");
  auto parsed = LocalDateTimeText::Parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->utcMicros, moment.utcMicros);
  EXPECT_EQ(parsed->offsetMinutes, 540);
}

TEST(LocalDateTimeText, ReadsCultureForms) {
  // The C library's own form is that of the locale the process has at the first parse: "C" here.
  ::setenv("LC_ALL", "C", 1);
  struct Case {
    const char* text;
    int year, month, day, hour, minute, second;
  };
  // In the 12-hour form 12 AM is hour 0, 12:30 PM stays at hour 12 and 9 PM becomes 21. The last
  // case shows that blanks around the text are ignored and that missing seconds read as 0.
  const Case cases[] = {
      {"2026/12/23 9:05:03", 2026, 12, 23, 9, 5, 3},
      {"2026/01/02 23:59:59", 2026, 1, 2, 23, 59, 59},
      {"12/23/2026 9:05:03 AM", 2026, 12, 23, 9, 5, 3},
      {"12/23/2026 9:05:03 PM", 2026, 12, 23, 21, 5, 3},
      {"1/2/2026 12:00:00 AM", 2026, 1, 2, 0, 0, 0},
      {"1/2/2026 12:30:00 PM", 2026, 1, 2, 12, 30, 0},
      {"Wed Dec 23 09:05:03 2026", 2026, 12, 23, 9, 5, 3},
      {" 2026-02-28T10:00 ", 2026, 2, 28, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = LocalDateTimeText::Parse(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Year(), c.year);
    EXPECT_EQ(parsed->Month(), c.month);
    EXPECT_EQ(parsed->Day(), c.day);
    EXPECT_EQ(parsed->Hour(), c.hour);
    EXPECT_EQ(parsed->Minute(), c.minute);
    EXPECT_EQ(parsed->Second(), c.second);
  }
  ::unsetenv("LC_ALL");
}

TEST(LocalDateTimeText, RefusesOtherTextsAndImpossibleDates) {
  // A matching shape is not enough: the day must exist in that month and year, an hour with PM
  // cannot be 13, and the month-first form needs its AM or PM. Text after a valid date is refused
  // too.
  for (const char* text : {"", "abc", "2026/02/30 1:00:00", "2025/02/29 1:00:00",
                           "13/01/2026 1:00:00 PM", "1/2/2026 13:00:00 PM", "1/2/2026 1:00:00",
                           "2026/12/23 9:05:03 junk", "2026-13-01T00:00"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(LocalDateTimeText::Parse(text));
  }
  EXPECT_TRUE(LocalDateTimeText::Parse("2024/02/29 1:00:00")) << "a leap day";
}

}  // namespace
