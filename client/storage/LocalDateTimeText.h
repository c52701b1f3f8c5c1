#pragma once
// The stored text of a local date-time, such as the last login date. It is written as ISO 8601
// with the UTC offset ("2026-12-23T09:05:03.007+09:00"), which reads back the same whatever the
// device's language. Reading also accepts the forms a device culture writes, so that a file
// written that way still works: the C library's date-and-time form of the current locale
// (LC_TIME, "%c"), "yyyy/MM/dd H:mm:ss" (Japanese) and "M/d/yyyy h:mm:ss AM|PM" (US English).
// Texts without an offset are taken in the device's current offset.
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/LocalClock.h"

namespace Corvel::Data {

class LocalDateTimeText {
 public:
  static std::string Format(const Platform::LocalDateTime& moment);
  // None when the text is in none of the accepted forms or names an impossible date.
  static std::optional<Platform::LocalDateTime> Parse(std::string_view text);
};

}  // namespace Corvel::Data
