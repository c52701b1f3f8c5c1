#pragma once
// The device's local clock. It reads the system time and offset by default; in headless mode it
// can be set to any local date-time, after which it runs on from that point with the engine's
// time source (the virtual frame clock), so tests can move across midnight deterministically.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A moment with the UTC offset that was local when it was read. Fields are local.
struct LocalDateTime {
  std::int64_t utcMicros = 0;  // since 1970-01-01T00:00:00Z
  int offsetMinutes = 0;       // local time = UTC + offset

  int Year() const;
  int Month() const;  // 1..12
  int Day() const;    // 1..31
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;

  // "2026-12-23T09:05:03.007+09:00": invariant, survives any change of the device's language.
  std::string ToIso8601() const;
  // Accepts "YYYY-MM-DDTHH:MM[:SS[.fff]]" with an optional "Z" or "+HH:MM"/"-HH:MM"; without an
  // offset the device's current offset is used.
  static std::optional<LocalDateTime> ParseIso8601(std::string_view text);
  // Builds from local fields, with the device's offset unless one is given.
  static LocalDateTime FromLocal(int year, int month, int day, int hour, int minute, int second,
                                 int millisecond = 0, std::optional<int> offsetMinutes = {});
};

class LocalClock {
 public:
  static LocalDateTime Now();
  // From now on Now() runs on from `moment`.
  static void Set(const LocalDateTime& moment);
  // Back to the system clock.
  static void Reset();
  // Monotonic microseconds used to run a set clock on (default: the system's steady clock).
  static void SetTimeSource(std::function<std::int64_t()> monotonicMicros);
  // The device's current UTC offset in minutes.
  static int SystemOffsetMinutes();
};

}  // namespace Platform
