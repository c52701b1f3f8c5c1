/*
 * Turns clock values into text: the UTC form splits off the microseconds by hand before asking the
 * C library for the fields, while the day form leaves the time zone to localtime_r.
 */
#include "server/Timestamp.h"

#include <fmt/format.h>

#include <ctime>

namespace Corvel::Server {

std::string FormatTimestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
  auto seconds = static_cast<std::time_t>(micros / 1000000);
  auto fraction = micros % 1000000;
  // Division truncates toward zero, so one microsecond before 1970 gives second 0 and fraction -1;
  // this turns it into second -1 and 999999.
  if (fraction < 0) {
    fraction += 1000000;
    seconds -= 1;
  }
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
}

std::string LocalDay(std::chrono::system_clock::time_point time) {
  auto seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace Corvel::Server
