/*
 * Turns a local date-time into ISO 8601 text and back. Parse trims blanks, then tries ISO 8601,
 * the device locale's form, the Japanese form and the US English form in that order, and the first
 * that yields a valid date wins. The three fallback parsers only split the text into numbers; they
 * hand these to Build, which refuses impossible dates before any conversion.
 */
#include "client/storage/LocalDateTimeText.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cstdio>
#include <cstring>

namespace Corvel::Data {
namespace {

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool ValidFields(int year, int month, int day, int hour, int minute, int second) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes days, since 0 or 13 would read outside the array.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  // February 2024 gives 28 + 1 = 29 and February 2023 gives 28; 1900 is no leap year, 2000 is one.
  const int last = days[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  // A second of 60, which strptime lets through for leap seconds, is refused here.
  return day >= 1 && day <= last && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59;
}

std::optional<Platform::LocalDateTime> Build(int year, int month, int day, int hour, int minute,
                                             int second) {
  if (!ValidFields(year, month, day, hour, minute, second)) return std::nullopt;
  return Platform::LocalDateTime::FromLocal(year, month, day, hour, minute, second);
}

// The locale named by the environment (LC_ALL, LC_TIME, LANG) when the process started using
// it, else "C". Made once: building a locale costs far more than parsing a date.
locale_t DeviceTimeLocale() {
  static const locale_t locale = [] {
    locale_t made = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    // The environment may name a locale that is not installed; "C" then takes its place. If that
    // fails too, the null result is kept and ParseLocaleForm gives up at once.
    if (made == static_cast<locale_t>(nullptr)) {
      made = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }
    return made;
  }();
  return locale;
}

// The C library's "%c" form of the device locale.
std::optional<Platform::LocalDateTime> ParseLocaleForm(const std::string& text) {
  const locale_t locale = DeviceTimeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  const char* format = nl_langinfo_l(D_T_FMT, locale);
  struct tm fields;
  // Fields the locale's format does not set stay 0, so a form without a day arrives as day 0 and
  // Build refuses it.
  std::memset(&fields, 0, sizeof fields);
  const char* end = strptime_l(text.c_str(), format, &fields, locale);
  // strptime_l returns the first character it did not use; anything but the terminator there means
  // surplus text.
  if (end == nullptr || *end != '\0') return std::nullopt;
  // tm_year counts from 1900 and tm_mon from 0, so December 2026 arrives as 126 and 11.
  return Build(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
               fields.tm_min, fields.tm_sec);
}

// "2026/12/23 9:05:03"
std::optional<Platform::LocalDateTime> ParseJapaneseForm(const std::string& text) {
  int year, month, day, hour, minute, second, used = -1;
  // The %n stores how many characters were read and does not count among the six results.
  // Comparing it with the size refuses surplus text: "2026/12/23 9:05:03 PM" stops at 18 of 21
  // characters.
  if (std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &used) != 6 ||
      used != static_cast<int>(text.size())) {
    return std::nullopt;
  }
  return Build(year, month, day, hour, minute, second);
}

// "12/23/2026 9:05:03 PM"
std::optional<Platform::LocalDateTime> ParseUsEnglishForm(const std::string& text) {
  int month, day, year, hour, minute, second, used = -1;
  char designator[3] = {};
  // The set [AMP] takes up to two of these letters in any order, so "MA" gets this far and is
  // refused below.
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d %2[AMP]%n", &month, &day, &year, &hour,
                  &minute, &second, designator, &used) != 7 ||
      used != static_cast<int>(text.size()) || hour < 1 || hour > 12) {
    return std::nullopt;
  }
  const std::string_view tt(designator);
  // On the 12-hour clock 12 AM is hour 0 and 12 PM stays 12; 9 PM becomes 21.
  if (tt == "AM") {
    if (hour == 12) hour = 0;
  } else if (tt == "PM") {
    if (hour != 12) hour += 12;
  } else {
    return std::nullopt;
  }
  return Build(year, month, day, hour, minute, second);
}

}  // namespace

std::string LocalDateTimeText::Format(const Platform::LocalDateTime& moment) {
  return moment.ToIso8601();
}

std::optional<Platform::LocalDateTime> LocalDateTimeText::Parse(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (auto iso = Platform::LocalDateTime::ParseIso8601(text)) return iso;
  const std::string copy(text);
  // The parsers below read a C string, which ends at the first zero byte; ParseLocaleForm would
  // accept the part before it and miss the rest.
  if (copy.find('\0') != std::string::npos) return std::nullopt;
  if (auto local = ParseLocaleForm(copy)) return local;
  if (auto japanese = ParseJapaneseForm(copy)) return japanese;
  return ParseUsEnglishForm(copy);
}

}  // namespace Corvel::Data
