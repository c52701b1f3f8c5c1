/*
 * Provides a settable local clock and converts between UTC microseconds with an offset and
 * calendar fields. The static clock methods share one process-wide state: until Set is called Now
 * reads the system clock, and afterwards it returns the set moment plus whatever the time source
 * has advanced since. ParseIso8601 validates text and hands the fields to FromLocal, while the
 * getters and ToIso8601 go the other way through ToCivil.
 */
#include "platform/os/LocalClock.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Platform {
namespace {

using namespace std::chrono;

// base and sourceAtSet form a pair that counts only while isSet is true. Reset clears just the
// flag, so a custom source stays in place.
struct ClockState {
  std::function<std::int64_t()> source;
  bool isSet = false;
  LocalDateTime base;
  std::int64_t sourceAtSet = 0;
};

ClockState& State() {
  static ClockState s;
  return s;
}

std::int64_t SteadyMicros() {
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SourceMicros() {
  auto& s = State();
  return s.source ? s.source() : SteadyMicros();
}

struct Civil {
  int year, month, day, hour, minute, second, milli;
};

Civil ToCivil(const LocalDateTime& t) {
  // With the offset added first, the UTC calendar types yield local fields: 23:30 UTC at offset 60
  // becomes 00:30 on the next day.
  std::int64_t local = t.utcMicros + std::int64_t(t.offsetMinutes) * 60'000'000;
  sys_time<microseconds> tp{microseconds(local)};
  // floor rounds towards the past, so moments before 1970 also get the right day and a remainder
  // that is not negative: -1 microsecond is 1969-12-31 at 23:59:59.999, where a cast would give
  // 1970-01-01.
  auto days = floor<std::chrono::days>(tp);
  year_month_day ymd{days};
  auto rest = tp - days;
  auto h = duration_cast<hours>(rest);
  rest -= h;
  auto m = duration_cast<minutes>(rest);
  rest -= m;
  auto s = duration_cast<seconds>(rest);
  rest -= s;
  auto ms = duration_cast<milliseconds>(rest);
  return {int(ymd.year()),          int(unsigned(ymd.month())),
          int(unsigned(ymd.day())), int(h.count()),
          int(m.count()),           int(s.count()),
          int(ms.count())};
}

// Reads exactly n decimal digits at pos; on a short text or another character it returns false and
// leaves out unchanged.
bool Digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

int LocalDateTime::Year() const {
  return ToCivil(*this).year;
}
int LocalDateTime::Month() const {
  return ToCivil(*this).month;
}
int LocalDateTime::Day() const {
  return ToCivil(*this).day;
}
int LocalDateTime::Hour() const {
  return ToCivil(*this).hour;
}
int LocalDateTime::Minute() const {
  return ToCivil(*this).minute;
}
int LocalDateTime::Second() const {
  return ToCivil(*this).second;
}
int LocalDateTime::Millisecond() const {
  return ToCivil(*this).milli;
}

std::string LocalDateTime::ToIso8601() const {
  Civil c = ToCivil(*this);
  int off = offsetMinutes;
  char sign = off < 0 ? '-' : '+';
  // The sign is split off first, since / and % on a negative number would both carry a minus: -330
  // prints as "-05:30".
  if (off < 0) off = -off;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}{}{:02}:{:02}", c.year, c.month,
                     c.day, c.hour, c.minute, c.second, c.milli, sign, off / 60, off % 60);
}

LocalDateTime LocalDateTime::FromLocal(int year, int month, int day, int hour, int minute,
                                       int second, int millisecond,
                                       std::optional<int> offsetMinutes) {
  sys_days days{std::chrono::year(year) / std::chrono::month(unsigned(month)) /
                std::chrono::day(unsigned(day))};
  // Counts the local fields as if they were UTC; the offset is taken off at the end, so 09:05 at
  // offset 540 becomes 00:05 UTC.
  std::int64_t local = duration_cast<microseconds>(days.time_since_epoch()).count() +
                       ((std::int64_t(hour) * 60 + minute) * 60 + second) * 1'000'000 +
                       std::int64_t(millisecond) * 1000;
  LocalDateTime t;
  if (offsetMinutes) {
    t.offsetMinutes = *offsetMinutes;
  } else {
    // The offset in force at that local time: take the system's offset for the guessed instant.
    std::time_t guess = std::time_t(local / 1'000'000);
    // gmtime_r gives the same local fields back as a tm, and mktime then reads them as local time.
    // The -1 makes mktime work out itself whether daylight saving applies.
    std::tm tm{};
    gmtime_r(&guess, &tm);
    tm.tm_isdst = -1;
    std::time_t asLocal = mktime(&tm);
    std::tm lt{};
    localtime_r(&asLocal, &lt);
    t.offsetMinutes = int(lt.tm_gmtoff / 60);
  }
  t.utcMicros = local - std::int64_t(t.offsetMinutes) * 60'000'000;
  return t;
}

std::optional<LocalDateTime> LocalDateTime::ParseIso8601(std::string_view s) {
  int y, mo, d, h, mi, sec = 0, ms = 0;
  // The length test comes before the first direct index, s[4]. The shortest accepted form,
  // "2026-12-23T09:05", has 16 characters.
  if (!Digits(s, 0, 4, y) || s.size() < 16 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != ' ') || !Digits(s, 11, 2, h) ||
      s[13] != ':' || !Digits(s, 14, 2, mi)) {
    return std::nullopt;
  }
  std::size_t pos = 16;
  if (pos < s.size() && s[pos] == ':') {
    if (!Digits(s, pos + 1, 2, sec)) return std::nullopt;
    pos += 3;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      std::size_t start = pos;
      int frac = 0, n = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Digits after the third are consumed but dropped, not rounded: ".0079" gives 7.
        if (n < 3) {
          frac = frac * 10 + (s[pos] - '0');
          ++n;
        }
        ++pos;
      }
      if (pos == start) return std::nullopt;
      // Short fractions are scaled up to milliseconds: ".5" becomes 500.
      while (n < 3) {
        frac *= 10;
        ++n;
      }
      ms = frac;
    }
  }
  // Second 60 is accepted and carries over in FromLocal, so 23:59:60 becomes 00:00:00 of the next
  // day.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60) return std::nullopt;
  // The range test above lets 30 February through; ok() knows the length of each month and leap
  // years.
  if (!year_month_day{std::chrono::year(y) / std::chrono::month(unsigned(mo)) /
                      std::chrono::day(unsigned(d))}
           .ok()) {
    return std::nullopt;
  }
  // Stays empty when the text ends here, which makes FromLocal look up the device's offset.
  std::optional<int> offset;
  if (pos < s.size()) {
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
      offset = 0;
    } else if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
      int oh, om;
      if (!Digits(s, pos + 1, 2, oh) || !Digits(s, pos + 4, 2, om)) return std::nullopt;
      // "-05:30" gives (5 * 60 + 30) * -1 = -330.
      offset = (oh * 60 + om) * (s[pos] == '-' ? -1 : 1);
    } else {
      return std::nullopt;
    }
  }
  return FromLocal(y, mo, d, h, mi, sec, ms, offset);
}

LocalDateTime LocalClock::Now() {
  auto& s = State();
  if (s.isSet) {
    LocalDateTime t = s.base;
    // Only the instant moves on; the offset stays the one given to Set, even across a
    // daylight-saving change.
    t.utcMicros += SourceMicros() - s.sourceAtSet;
    return t;
  }
  LocalDateTime t;
  t.utcMicros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  t.offsetMinutes = SystemOffsetMinutes();
  return t;
}

void LocalClock::Set(const LocalDateTime& moment) {
  auto& s = State();
  s.isSet = true;
  s.base = moment;
  s.sourceAtSet = SourceMicros();
}

void LocalClock::Reset() {
  State().isSet = false;
}

void LocalClock::SetTimeSource(std::function<std::int64_t()> monotonicMicros) {
  auto& s = State();
  // Keep a set clock continuous across the change of source.
  LocalDateTime now = Now();
  // Now had to be read with the old source, as the new one may count from another origin. If the
  // old reads 5,000,000 and the new 0, the old sourceAtSet would throw the clock back, so Set
  // anchors the moment to the new reading. An empty function brings back the steady clock.
  s.source = std::move(monotonicMicros);
  if (s.isSet) Set(now);
}

int LocalClock::SystemOffsetMinutes() {
  std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  return int(lt.tm_gmtoff / 60);
}

}  // namespace Platform
