/*
 * Stamps a log message with the local time of its construction and builds the display line anew on
 * each request.
 */
#include "client/frame/TraceItem.h"

#include <fmt/format.h>

namespace Corvel::Utility::LogTrace {

TraceItem::TraceItem(std::string message, std::string stackTrace, Platform::LogKind logType)
    : message(std::move(message)),
      stackTrace(std::move(stackTrace)),
      logType(logType),
      dateTime(Platform::LocalClock::Now()) {}

std::string TraceItem::Message() const {
  // The fields are unpadded, so 9:05:07 and 42 milliseconds shows as "[9:5:7.42]". The message
  // goes in as an argument, so braces inside it are printed as they stand.
  const char* format = "[{0}:{1}:{2}.{3}]{4}\n";
  switch (logType) {
    case Platform::LogKind::Error:
    case Platform::LogKind::Assert:
    case Platform::LogKind::Exception:
      format = "[{0}:{1}:{2}.{3}]<color=red>{4}</color>\n";
      break;
    case Platform::LogKind::Warning:
      format = "[{0}:{1}:{2}.{3}]<color=yellow>{4}</color>\n";
      break;
    case Platform::LogKind::Log:
      break;
  }
  // The runtime wrapper is needed because the format is chosen while running, whereas fmt
  // otherwise expects a format string it can check at compile time.
  return fmt::format(fmt::runtime(format), dateTime.Hour(), dateTime.Minute(), dateTime.Second(),
                     dateTime.Millisecond(), message);
}

}  // namespace Corvel::Utility::LogTrace
